#pragma once

#include "ui/ui_namespace.h"

#include <QColor>
#include <QFont>
#include <QString>

namespace ui {

// One step of a type scale: what a QFont needs plus the colour the text is painted in.
struct VyrelTextStyle {
    QString family = QStringLiteral("Inter");
    qreal pixelSize = 14;
    int weight = 400; // CSS-like 100..900
    QColor color;     // invalid: the painter's current pen colour
    qreal letterSpacing = 0;
    qreal lineHeight = 0; // multiple of the size; 0 keeps the font's own

    QFont font() const;
    VyrelTextStyle withSize(qreal size) const;
    VyrelTextStyle withWeight(int w) const;
    VyrelTextStyle withColor(const QColor &c) const;

    bool operator==(const VyrelTextStyle &) const = default;
};

} // namespace ui
