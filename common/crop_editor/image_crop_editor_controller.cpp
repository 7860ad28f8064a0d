/*
 * Keeps a picture placed under a crop frame and hands the framed part to ImageCropEditorService.
 * Loading resets the viewport, the next syncViewport fits the picture, and panBy and zoomAt then
 * change transform_, with the zoom held between limits taken from that fit. The same transform_
 * that places the picture on the screen goes to the service on export, so the cut follows what the
 * user sees.
 */
#include "common/common_namespace.h"
#include "common/crop_editor/image_crop_editor_controller.h"

#include "common/crop_editor/image_crop_editor_exception.h"
#include "common/crop_editor/image_crop_editor_service.h"

#include <algorithm>
#include <stdexcept>

namespace common {

ImageCropEditorController::ImageCropEditorController(const ImageCropExportConfig &config,
                                                     QObject *parent)
    : QObject(parent)
    , config_(config)
{
}

void ImageCropEditorController::loadImage(const QByteArray &bytes)
{
    loadDecoded(bytes, QImage::fromData(bytes));
}

void ImageCropEditorController::loadDecoded(const QByteArray &bytes, QImage image)
{
    // The previous picture's state goes before the null check, so a failed load leaves hasImage()
    // false and exportCrop throwing, rather than the old picture still in place. Clearing
    // viewportInitialized_ makes the next syncViewport fit the new picture.
    bytes_ = bytes;
    image_ = QImage();
    viewportInitialized_ = false;
    devicePixelRatio_ = 1.0;
    if (image.isNull())
        throw std::runtime_error("the picked image could not be decoded");
    image_ = std::move(image);
}

QSizeF ImageCropEditorController::displayImageSize() const
{
    if (image_.isNull())
        return QSizeF(0, 0);
    return QSizeF(image_.width() / devicePixelRatio_, image_.height() / devicePixelRatio_);
}

QRectF ImageCropEditorController::computeCropRect(const QSizeF &viewportSize) const
{
    // The 48 leaves 24 on each side, and a smaller viewport gives an empty frame, not a negative
    // one. For a rectangle of ratio 480/216, a viewport of 848 by 648 leaves 800 by 600; 800/600
    // is below the ratio, so the width decides and the frame is 800 by 360 at (24, 144).
    const double w = std::max(0.0, viewportSize.width() - 48);
    const double h = std::max(0.0, viewportSize.height() - 48);
    QSizeF frame;
    if (config_.shape == ImageCropFrameShape::circle) {
        const double side = std::min(w, h);
        frame = QSizeF(side, side);
    } else {
        const double a = config_.aspectRatio;
        if (h > 0 && w / h > a)
            frame = QSizeF(a * h, h);
        else
            frame = QSizeF(w, a > 0 ? w / a : 0);
    }
    return QRectF(QPointF((viewportSize.width() - frame.width()) / 2,
                          (viewportSize.height() - frame.height()) / 2),
                  frame);
}

void ImageCropEditorController::syncViewport(const QRectF &frame, double devicePixelRatio)
{
    if (devicePixelRatio <= 0)
        return;
    devicePixelRatio_ = devicePixelRatio;
    if (viewportInitialized_ || image_.isNull())
        return;
    const QSizeF d = displayImageSize();
    if (d.width() <= 0 || d.height() <= 0)
        return;
    // The larger ratio wins so that neither side falls short: a 1000 by 500 picture under a 400 by
    // 400 frame gives max(0.4, 0.8) = 0.8, with zooming limited to 0.8 up to 3.2.
    const double s = std::max(frame.width() / d.width(), frame.height() / d.height());
    coverScale_ = s;
    minScale_ = s;
    maxScale_ = 4 * s;
    QTransform t;
    t.translate(frame.center().x() - d.width() * s / 2, frame.center().y() - d.height() * s / 2);
    t.scale(s, s);
    transform_ = t;
    viewportInitialized_ = true;
    Q_EMIT transformChanged();
}

void ImageCropEditorController::setTransform(const QTransform &transform)
{
    // Taken as given: neither the zoom limits nor keepFrameCovered are applied here.
    transform_ = transform;
    Q_EMIT transformChanged();
}

QByteArray ImageCropEditorController::exportCrop(const QRectF &frame)
{
    if (bytes_.isEmpty() || image_.isNull())
        throw ImageCropEditorException();
    exporting_ = true;
    try {
        QByteArray jpeg = ImageCropEditorService::instance().cropFromViewport(
            transform_, config_, image_.height(), image_.width(), bytes_, devicePixelRatio_, frame);
        exporting_ = false;
        return jpeg;
    } catch (...) {
        // Lowered on failure too, or isExporting() would stay true after a crop that threw.
        exporting_ = false;
        throw;
    }
}

void ImageCropEditorController::keepFrameCovered(const QRectF &frame)
{
    // The image may not be dragged so far that a part of the frame shows no picture.
    const QSizeF d = displayImageSize();
    const double s = scale();
    const double width = d.width() * s;
    const double height = d.height() * s;
    double dx = transform_.dx();
    double dy = transform_.dy();
    // A frame from 24 to 424 and a picture 800 wide allow dx from -376 to 24, the two positions
    // where a picture edge meets a frame edge. A picture narrower than the frame cannot cover it
    // and is centred instead.
    if (width >= frame.width())
        dx = std::clamp(dx, frame.right() - width, frame.left());
    else
        dx = frame.center().x() - width / 2;
    if (height >= frame.height())
        dy = std::clamp(dy, frame.bottom() - height, frame.top());
    else
        dy = frame.center().y() - height / 2;
    transform_ = QTransform(s, 0, 0, s, dx, dy);
}

void ImageCropEditorController::panBy(const QPointF &delta, const QRectF &frame)
{
    if (!viewportInitialized_)
        return;
    transform_ = QTransform(scale(), 0, 0, scale(), transform_.dx() + delta.x(),
                            transform_.dy() + delta.y());
    keepFrameCovered(frame);
    Q_EMIT transformChanged();
}

void ImageCropEditorController::zoomAt(const QPointF &anchor, double factor, const QRectF &frame)
{
    if (!viewportInitialized_ || factor <= 0)
        return;
    const double current = scale();
    const double next = std::clamp(current * factor, minScale_, maxScale_);
    if (qFuzzyCompare(next, current))
        return;
    // The scene point under the anchor stays under it.
    const QPointF scenePoint = transform_.inverted().map(anchor);
    // At scale 1 with no offset, doubling about x = 300 gives dx = 300 - 600 = -300, and 300 * 2 -
    // 300 is 300 again. The clamp that follows may still shift the point when an edge would enter
    // the frame.
    transform_ = QTransform(next, 0, 0, next, anchor.x() - scenePoint.x() * next,
                            anchor.y() - scenePoint.y() * next);
    keepFrameCovered(frame);
    Q_EMIT transformChanged();
}

void ImageCropEditorController::dispose()
{
    // bytes_ is kept, but exportCrop also tests image_ and so throws until another picture is
    // loaded.
    transform_ = QTransform();
    image_ = QImage();
}

} // namespace common
