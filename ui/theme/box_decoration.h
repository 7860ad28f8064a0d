#pragma once

#include "ui/ui_namespace.h"

#include <QColor>
#include <QList>
#include <QPointF>

class QPainter;
class QRectF;

namespace ui {

// A filled, optionally outlined rounded box with soft shadows: the one shape most surfaces of the
// application are drawn with.
struct BoxDecoration {
    struct Shadow {
        QColor color;
        QPointF offset;
        qreal blur = 0;
        qreal spread = 0;
        bool operator==(const Shadow &) const = default;
    };

    QColor color;
    qreal radius = 0;
    QColor borderColor; // invalid: no border
    qreal borderWidth = 0;
    QList<Shadow> shadows;

    bool hasBorder() const { return borderColor.isValid() && borderWidth > 0; }
    // Paints shadows, fill and border into `rect` (the border drawn inside it).
    void paint(QPainter &painter, const QRectF &rect) const;

    bool operator==(const BoxDecoration &) const = default;
};

} // namespace ui
