#pragma once

#include "common/common_namespace.h"
#include "common/crop_editor/image_crop_frame_shape.h"

#include <QColor>
#include <QRectF>

class QPainter;

namespace common {

// Darkens everything outside the crop frame and draws the frame's outline.
class ImageCropOverlayPainter {
public:
    ImageCropOverlayPainter(const QRectF &frame, ImageCropFrameShape shape, const QColor &scrim,
                            const QColor &frameColor);

    void paint(QPainter &painter, const QSizeF &canvas) const;
    // Whether a painter with other values needs a repaint.
    bool shouldRepaint(const ImageCropOverlayPainter &previous) const;

    bool operator==(const ImageCropOverlayPainter &) const = default;

private:
    QRectF frame_;
    ImageCropFrameShape shape_;
    QColor scrim_;
    QColor frameColor_;
};

} // namespace common
