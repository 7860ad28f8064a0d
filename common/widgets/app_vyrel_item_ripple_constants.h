#pragma once

#include "common/common_namespace.h"

#include <QColor>

namespace common {

// The three colours of list-row feedback, shared by the row ripple and the theme's item style,
// each for the current theme.
class AppVyrelItemRippleConstants {
public:
    // `base` with alpha 0.08 (dark) or 0.05 (light).
    static QColor hoverColor(const QColor &base);
    // `base` with alpha 0.14 (dark) or 0.10 (light).
    static QColor splashColor(const QColor &base);
    // The hover colour blended over `background` into one opaque colour.
    static QColor hoverFill(const QColor &background, const QColor &base);
};

} // namespace common
