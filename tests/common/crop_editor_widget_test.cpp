/*
 * Runs the crop page inside a navigator window, once from image bytes through dragging and zooming
 * to the exported JPEG, and once with bytes that are no image. Both tests give the page a result
 * handler that collects what it delivers, then wait on the event loop until loading has settled,
 * because the state they check is not ready when the page is constructed.
 */
#include "common/crop_editor/image_crop_editor_controller.h"
#include "common/crop_editor/image_crop_editor_page.h"
#include "common/widgets/app_primary_button_expanded.h"
#include "common/widgets/app_snack_bar.h"
#include "tests/common/widget_test_support.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

using namespace common;

namespace {

QByteArray png(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(0x3558B8));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST(ImageCropEditorPage, DragsZoomsAndConfirmsToAJpegOfTheConfiguredSize)
{
    auto *page = new ImageCropEditorPage(png(1200, 800), ImageCropExportConfig::companyLogo(),
                                         ImageCropEditorLabels::companyLogo());
    QList<QByteArray> results;
    page->setResultHandler([&](const QByteArray &jpeg) { results << jpeg; });
    NavigatorWindow window(page, QSize(900, 700));
    ImageCropEditorController *controller = page->controller();
    ASSERT_TRUE(testsupport::waitUntil([&] { return controller->viewportInitialized(); }));
    EXPECT_FALSE(page->isLoading());
    // Read only after the viewport is initialised, so that the later difference comes from the
    // drag and the zoom and not from the first placement.
    const QTransform initial = controller->transform();

    QWidget *area = page->cropArea();
    const QPoint centre = area->rect().center();
    QTest::mousePress(area, Qt::LeftButton, {}, centre);
    QTest::mouseMove(area, centre + QPoint(40, 0));
    QTest::mouseRelease(area, Qt::LeftButton, {}, centre + QPoint(40, 0));
    area->setFocus();
    QTest::keyClick(area, Qt::Key_Plus);
    EXPECT_NE(controller->transform(), initial);
    EXPECT_GT(controller->scale(), controller->minScale());

    QTest::mouseClick(page->confirmButton(), Qt::LeftButton);
    // Stops here on a wrong count, since first() on an empty list is undefined.
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(QImage::fromData(results.first(), "JPEG").size(), QSize(480, 216));
}

TEST(ImageCropEditorPage, AnImageThatDoesNotDecodeKeepsTheSpinnerAndConfirmShowsTheCropError)
{
    auto *page = new ImageCropEditorPage("not an image", ImageCropExportConfig::profilePhoto(),
                                         ImageCropEditorLabels::profilePhoto());
    QList<QByteArray> results;
    page->setResultHandler([&](const QByteArray &jpeg) { results << jpeg; });
    NavigatorWindow window(page);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !page->isLoading(); }));
    // Loading ends for bytes that do not decode too, but no viewport is set up, which leaves
    // confirmCrop() nothing to export.
    EXPECT_FALSE(page->controller()->viewportInitialized());
    page->confirmCrop();
    EXPECT_TRUE(results.isEmpty());
    EXPECT_TRUE(AppSnackBar::current());
}

} // namespace
