/*
 * Cuts the framed part out of the encoded picture and returns it as a JPEG. The frame goes from
 * view coordinates through the inverse view transform to scene units, then by the device pixel
 * ratio to image pixels, where it is clamped, cropped, scaled and flattened. The bytes are decoded
 * anew for each export, and the frame's shape is not consulted: a circular frame still yields a
 * full rectangle.
 */
#include "common/common_namespace.h"
#include "common/crop_editor/image_crop_editor_service.h"

#include "common/crop_editor/image_crop_editor_exception.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace common {

ImageCropEditorService &ImageCropEditorService::instance()
{
    static ImageCropEditorService service;
    return service;
}

QRectF ImageCropEditorService::sceneRectFromViewport(const QTransform &viewTransform,
                                                     const QRectF &frame) const
{
    const QTransform inverse = viewTransform.inverted();
    return inverse.map(QPolygonF(frame)).boundingRect();
}

QByteArray ImageCropEditorService::cropFromViewport(const QTransform &viewTransform,
                                                    const ImageCropExportConfig &config,
                                                    int imageHeight, int imageWidth,
                                                    const QByteArray &bytes,
                                                    double devicePixelRatio,
                                                    const QRectF &frame) const
{
    const QRectF scene = sceneRectFromViewport(viewTransform, frame);
    // With scale 0.5, offset 24 and a device pixel ratio of 2, a frame from 24 to 424 covers scene
    // units 0 to 800 and so pixels 0 to 1600.
    const QRectF pixels(QPointF(scene.left() * devicePixelRatio, scene.top() * devicePixelRatio),
                        QPointF(scene.right() * devicePixelRatio,
                                scene.bottom() * devicePixelRatio));
    return cropSceneRect(config, imageHeight, imageWidth, pixels, bytes);
}

QByteArray ImageCropEditorService::cropSceneRect(const ImageCropExportConfig &config,
                                                 int imageHeight, int imageWidth,
                                                 const QRectF &pixelRect,
                                                 const QByteArray &bytes) const
{
    const QImage decoded = QImage::fromData(bytes);
    if (decoded.isNull())
        throw ImageCropEditorException();

    // The limits come from the arguments, so they must be the size of the picture held in the
    // bytes. A rectangle wholly outside collapses: edges -50 and -10 both become 0, and the empty
    // width throws below.
    const double left = std::clamp(pixelRect.left(), 0.0, double(imageWidth));
    const double right = std::clamp(pixelRect.right(), 0.0, double(imageWidth));
    const double top = std::clamp(pixelRect.top(), 0.0, double(imageHeight));
    const double bottom = std::clamp(pixelRect.bottom(), 0.0, double(imageHeight));
    // Edges 10.2 and 110.5 give ceil(100.3) = 101 columns starting at column 10. Rounding up keeps
    // a sliver narrower than one pixel from becoming an empty crop.
    const int cropWidth = int(std::ceil(right - left));
    const int cropHeight = int(std::ceil(bottom - top));
    if (cropWidth <= 0 || cropHeight <= 0)
        throw ImageCropEditorException();

    const QImage crop = decoded.copy(int(std::floor(left)), int(std::floor(top)), cropWidth,
                                     cropHeight);
    // Ignoring the aspect ratio gives exactly the configured size even when rounding has made the
    // crop a pixel wider or taller than the frame's ratio.
    const QImage scaled = crop.scaled(config.width, config.height, Qt::IgnoreAspectRatio,
                                      Qt::SmoothTransformation);

    // JPEG has no transparency; a logo with a transparent background is laid on white rather
    // than on the black that a plain conversion would give it.
    QImage flattened(scaled.size(), QImage::Format_RGB32);
    flattened.fill(Qt::white);
    {
        // The inner scope ends the painter before the image is saved.
        QPainter painter(&flattened);
        painter.drawImage(0, 0, scaled);
    }

    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // Deliberately a different type from the crop failures above, so the page reports it with
    // uploadErrorKey.
    if (!flattened.save(&buffer, "JPEG", config.jpegQuality))
        throw std::runtime_error("the JPEG encoder is not available");
    return jpeg;
}

} // namespace common
