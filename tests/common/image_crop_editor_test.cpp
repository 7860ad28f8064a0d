/*
 * Exercises the crop arithmetic, the JPEG export and the preparation of picked files without
 * showing a widget. The controller tests go through one order of calls: load an image, compute the
 * frame from the viewport size, sync the viewport with that frame, then pan, zoom or export. The
 * service test passes rectangles and bytes directly, and the picked-image test drives a coroutine
 * to its end with QCoro::waitFor.
 */
#include "common/crop_editor/image_crop_editor_controller.h"
#include "common/crop_editor/image_crop_editor_exception.h"
#include "common/crop_editor/image_crop_editor_service.h"
#include "common/crop_editor/picked_image.h"
#include "tests/support/png_header.h"

#include <QCoroTask>

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace common;

namespace {

// Left half red, right half blue, a green band across the middle third of the height.
QByteArray pngOf(int width, int height, bool transparent = false)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(transparent ? Qt::transparent : QColor(Qt::red));
    if (!transparent) {
        QPainter painter(&image);
        painter.fillRect(QRect(width / 2, 0, width - width / 2, height), Qt::blue);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST(ImageCropEditorController, FrameLeaves24PxAndKeepsTheAspect)
{
    ImageCropEditorController logo(ImageCropExportConfig::companyLogo());
    const QRectF frame = logo.computeCropRect(QSizeF(800, 600));
    // 800 - 48 = 752, and 752 x 216 / 480 = 338.4.
    EXPECT_DOUBLE_EQ(frame.width(), 752);
    EXPECT_NEAR(frame.height(), 338.4, 1e-9);
    EXPECT_NEAR(frame.center().x(), 400, 1e-9);
    EXPECT_NEAR(frame.center().y(), 300, 1e-9);

    ImageCropEditorController profile(ImageCropExportConfig::profilePhoto());
    // The height is the tighter side, 600 - 48 = 552, so the square starts at (800 - 552) / 2 =
    // 124.
    EXPECT_EQ(profile.computeCropRect(QSizeF(800, 600)), QRectF(124, 24, 552, 552));
    // A very wide viewport: the height limits the rectangle.
    EXPECT_NEAR(logo.computeCropRect(QSizeF(2000, 300)).width(), 252 * 480.0 / 216, 1e-9);
    // Taking 48 from 10 would go negative; the size stops at zero.
    EXPECT_EQ(profile.computeCropRect(QSizeF(10, 10)).size(), QSizeF(0, 0));
}

TEST(ImageCropEditorController, CoversTheFrameOnceAndExportsTheCentralSquare)
{
    ImageCropEditorController controller(ImageCropExportConfig::profilePhoto());
    controller.loadImage(pngOf(2000, 1000));
    const QRectF frame = controller.computeCropRect(QSizeF(800, 600));
    controller.syncViewport(frame, 2.0);

    // At a device pixel ratio of 2 the 2000 x 1000 pixels show as 1000 x 500. The 552 px frame is
    // covered once the height fits, 552 / 500 = 1.104, since the width needs only 0.552; the
    // maximum is four times the minimum.
    EXPECT_EQ(controller.displayImageSize(), QSizeF(1000, 500));
    EXPECT_DOUBLE_EQ(controller.coverScale(), 1.104);
    EXPECT_DOUBLE_EQ(controller.minScale(), 1.104);
    EXPECT_DOUBLE_EQ(controller.maxScale(), 4.416);
    const QRectF scene =
        ImageCropEditorService::instance().sceneRectFromViewport(controller.transform(), frame);
    // 552 / 1.104 = 500 units of the image lie under the frame, centred in 1000, so (1000 - 500) /
    // 2 = 250 are left out on the left.
    EXPECT_NEAR(scene.left(), 250, 1e-9);
    EXPECT_NEAR(scene.top(), 0, 1e-9);
    EXPECT_NEAR(scene.width(), 500, 1e-9);
    EXPECT_NEAR(scene.height(), 500, 1e-9);

    const QImage exported = QImage::fromData(controller.exportCrop(frame), "JPEG");
    ASSERT_EQ(exported.size(), QSize(512, 512));
    // The central 1000 x 1000 pixels: red on the left, blue on the right.
    EXPECT_GT(QColor(exported.pixel(100, 256)).red(), 200);
    // Column 100 comes from about source column 695 and column 400 from about 1281, either side of
    // the seam at 1000. The limits are loose because JPEG does not keep colours exactly.
    EXPECT_GT(QColor(exported.pixel(400, 256)).blue(), 200);
    EXPECT_FALSE(controller.isExporting());

    // A later layout (window resized) keeps what the user did.
    controller.panBy(QPointF(-40, 0), frame);
    const QTransform panned = controller.transform();
    controller.syncViewport(controller.computeCropRect(QSizeF(1000, 700)), 2.0);
    // The frame for 1000 x 700 is 652 px square, no longer 552, yet the transform stays: the later
    // sync does not place the image again.
    EXPECT_EQ(controller.transform(), panned);
}

TEST(ImageCropEditorController, GesturesStayWithinTheScaleLimitsAndKeepTheFrameCovered)
{
    ImageCropEditorController controller(ImageCropExportConfig::profilePhoto());
    controller.loadImage(pngOf(2000, 1000));
    const QRectF frame = controller.computeCropRect(QSizeF(800, 600));
    controller.syncViewport(frame, 1.0);

    controller.zoomAt(frame.center(), 100, frame);
    EXPECT_DOUBLE_EQ(controller.scale(), controller.maxScale());
    controller.zoomAt(frame.center(), 0.001, frame);
    EXPECT_DOUBLE_EQ(controller.scale(), controller.minScale());

    controller.panBy(QPointF(5000, 5000), frame);
    const QRectF image = controller.transform().mapRect(QRectF(QPointF(), controller.displayImageSize()));
    // At the minimum scale the image is exactly as high as the frame, so their edges coincide and
    // rounding needs a small margin.
    EXPECT_TRUE(image.adjusted(-1e-6, -1e-6, 1e-6, 1e-6).contains(frame));
}

TEST(ImageCropEditorService, FailsOnNothingToCropAndFlattensTransparencyOnWhite)
{
    auto &service = ImageCropEditorService::instance();
    const auto config = ImageCropExportConfig::companyLogo();
    EXPECT_THROW(service.cropSceneRect(config, 10, 10, QRectF(0, 0, 5, 5), "not an image"),
                 ImageCropEditorException);
    // Entirely outside the image: clamps to an empty crop.
    EXPECT_THROW(service.cropSceneRect(config, 100, 100, QRectF(200, 0, 50, 50), pngOf(100, 100)),
                 ImageCropEditorException);

    ImageCropEditorController empty(config);
    EXPECT_THROW(empty.exportCrop(QRectF(0, 0, 10, 10)), ImageCropEditorException);
    EXPECT_THROW(empty.loadImage("garbage"), std::runtime_error);

    // 100 x 45 has the same shape as 480 x 216, so nothing is stretched. JPEG has no alpha; the
    // grey limit of 245 leaves room for its loss below white.
    const QImage logo = QImage::fromData(
        service.cropSceneRect(config, 100, 100, QRectF(0, 0, 100, 45), pngOf(100, 100, true)));
    ASSERT_EQ(logo.size(), QSize(480, 216));
    EXPECT_GT(qGray(logo.pixel(240, 108)), 245);
}

} // namespace

// A picked file's size comes from its header; a picture larger than the editor works on is
// decoded and scaled down off the screen's thread, one of too many pixels is refused unread, and
// a small one passes as it is.
TEST(PickedImage, ReadsTheHeaderScalesLargePicturesAndRefusesHugeOnes)
{
    // Flat colours compress well, but decoded at four bytes a pixel this is about 125 MB, so the
    // file's size says nothing about the work.
    const QByteArray large = pngOf(5600, 5600);
    EXPECT_LT(large.size(), 300 * 1024) << "a small file of a large picture";
    EXPECT_EQ(PickedImage::headerSize(large), QSize(5600, 5600));
    const PickedImage::Prepared scaled = QCoro::waitFor(PickedImage::prepare(large));
    ASSERT_EQ(scaled.status, PickedImage::Status::ready);
    EXPECT_EQ(scaled.originalSize, QSize(5600, 5600));
    EXPECT_EQ(scaled.image.size(), QSize(PickedImage::kWorkingSide, PickedImage::kWorkingSide));
    EXPECT_EQ(QImage::fromData(scaled.bytes).size(), scaled.image.size());
    EXPECT_EQ(scaled.image.pixelColor(10, 10), QColor(Qt::red));
    EXPECT_EQ(scaled.image.pixelColor(PickedImage::kWorkingSide - 10, 10), QColor(Qt::blue));

    const QByteArray wide = pngOf(3000, 1000);
    // The longer side goes to 2048 and the shorter follows: 1000 x 2048 / 3000 = 682.67, cut to
    // 682.
    EXPECT_EQ(QCoro::waitFor(PickedImage::prepare(wide)).image.size(), QSize(2048, 682));

    const QByteArray small = pngOf(800, 400);
    const PickedImage::Prepared asItIs = QCoro::waitFor(PickedImage::prepare(small));
    ASSERT_EQ(asItIs.status, PickedImage::Status::ready);
    EXPECT_EQ(asItIs.bytes, small);
    EXPECT_EQ(asItIs.image.size(), QSize(800, 400));

    // Only a header with no pixels behind it. The size has to be judged before decoding, or this
    // would come back unreadable like the 600 x 400 header below.
    const PickedImage::Prepared huge = QCoro::waitFor(PickedImage::prepare(testsupport::pngHeaderClaiming(10000, 10000)));
    EXPECT_EQ(huge.status, PickedImage::Status::tooLarge);
    EXPECT_EQ(huge.originalSize, QSize(10000, 10000));
    EXPECT_TRUE(huge.bytes.isEmpty());

    EXPECT_EQ(QCoro::waitFor(PickedImage::prepare(QByteArrayLiteral("%PDF-1.4 no picture"))).status, PickedImage::Status::unreadable);
    EXPECT_EQ(QCoro::waitFor(PickedImage::prepare(testsupport::pngHeaderClaiming(600, 400))).status, PickedImage::Status::unreadable)
        << "a header without its picture";
}
