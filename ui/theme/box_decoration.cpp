/*
 * Draws a box back to front: shadows, then the fill that covers their middle, then the border on
 * top. The painter's state is saved and restored around it.
 */
#include "ui/theme/box_decoration.h"
#include "ui/ui_namespace.h"

#include <QPainter>
#include <QPainterPath>

namespace ui {

void BoxDecoration::paint(QPainter &painter, const QRectF &rect) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Shadows as a few widening translucent rings: soft enough at these small blurs and far
    // cheaper than a real blur on every paint.
    for (const Shadow &s : shadows) {
        // A blur of 12 gives 6 rings, each with a sixth of the alpha; the minimum of 1 avoids
        // dividing by zero when there is no blur.
        const int rings = qMax(1, qRound(s.blur / 2));
        QColor c = s.color;
        const qreal alphaPerRing = s.color.alphaF() / rings;
        for (int i = rings; i >= 1; --i) {
            // With that blur the rings reach 6 down to 1 beyond the spread, and their overlap
            // darkens toward the box.
            const qreal grow = s.spread + s.blur * i / (2.0 * rings);
            c.setAlphaF(alphaPerRing * 1.0);
            QPainterPath path;
            path.addRoundedRect(rect.translated(s.offset).adjusted(-grow, -grow, grow, grow),
                                radius + grow, radius + grow);
            painter.fillPath(path, c);
        }
    }
    QPainterPath body;
    body.addRoundedRect(rect, radius, radius);
    painter.fillPath(body, color);
    if (hasBorder()) {
        // A stroke is centred on its path, so moving it in by half its width keeps it inside
        // `rect`.
        const qreal h = borderWidth / 2;
        QPen pen(borderColor, borderWidth);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(rect.adjusted(h, h, -h, -h), qMax<qreal>(0, radius - h),
                                qMax<qreal>(0, radius - h));
    }
    painter.restore();
}

} // namespace ui
