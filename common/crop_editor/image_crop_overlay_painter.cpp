/*
 * Draws the crop frame over whatever is already on the canvas, using one outline path both as the
 * hole in the scrim and as the visible line.
 */
#include "common/common_namespace.h"
#include "common/crop_editor/image_crop_overlay_painter.h"

#include <QPainter>
#include <QPainterPath>

namespace common {

ImageCropOverlayPainter::ImageCropOverlayPainter(const QRectF &frame, ImageCropFrameShape shape,
                                                 const QColor &scrim, const QColor &frameColor)
    : frame_(frame)
    , shape_(shape)
    , scrim_(scrim)
    , frameColor_(frameColor)
{
}

void ImageCropOverlayPainter::paint(QPainter &painter, const QSizeF &canvas) const
{
    QPainterPath outline;
    if (shape_ == ImageCropFrameShape::circle)
        outline.addEllipse(frame_);
    else
        outline.addRect(frame_);
    // Even-odd: the canvas minus the frame.
    QPainterPath scrim;
    scrim.setFillRule(Qt::OddEvenFill);
    // A point inside the frame lies within both shapes, an even count, and stays unpainted; a
    // point outside lies within the canvas alone and is darkened.
    scrim.addRect(QRectF(QPointF(0, 0), canvas));
    scrim.addPath(outline);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(scrim, scrim_);
    // Drawn after the scrim so that the outer half of the line, which is centred on the frame's
    // edge, is not darkened.
    painter.setPen(QPen(frameColor_, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);
    painter.restore();
}

bool ImageCropOverlayPainter::shouldRepaint(const ImageCropOverlayPainter &previous) const
{
    return !(*this == previous);
}

} // namespace common
