#pragma once

#include "ui/ui_namespace.h"

#include <QColor>

namespace ui {

// How well a text colour reads on its ground, as the accessibility guidelines measure it, and the
// nearest colour of the same hue that reads well enough: the palette keeps its hues and only
// darkens (on a light ground) or lightens (on a dark one) an ink that would fade.
class AppContrast {
public:
    // The least ratio of body text to its ground.
    static constexpr qreal kMinimumTextRatio = 4.5;

    // The opaque colour seen where `top`, with its alpha, lies over the opaque `ground`.
    static QColor over(const QColor &top, const QColor &ground);
    static qreal relativeLuminance(const QColor &color);
    // From 1 (the same luminance) to 21 (black on white).
    static qreal ratio(const QColor &a, const QColor &b);
    // `ink` itself when it reads on `ground` (seen over it with its alpha), else the same hue
    // moved away from the ground's lightness just far enough; always opaque.
    static QColor legible(const QColor &ink, const QColor &ground, qreal minimum = kMinimumTextRatio);
};

} // namespace ui
