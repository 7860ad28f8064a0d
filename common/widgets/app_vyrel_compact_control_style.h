#pragma once

#include "common/common_namespace.h"
#include "common/widgets/vyrel_button.h"

namespace common {

// The outline look of controls lower than 44 px (list toolbars, filters).
class AppVyrelCompactControlStyle {
public:
    static constexpr qreal borderRadius = 10;

    static VyrelButton::StyleDelta outline(qreal contentHeight, qreal horizontalInset);
};

// Minimum content height of the theme's small outline control: list search fields, filter
// triggers, toolbar links and count badges line up on it.
qreal appVyrelToolbarControlHeight();

} // namespace common
