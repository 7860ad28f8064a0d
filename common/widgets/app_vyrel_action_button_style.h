#pragma once

#include "common/common_namespace.h"
#include "common/widgets/vyrel_button.h"

namespace common {

class AppVyrelActionButtonStyle {
public:
    // Outline button redrawn in one colour (border, label, icon, spinner), 44 px high.
    static VyrelButton::StyleDelta destructiveOutline(qreal cornerRadius, const QColor &color,
                                                      qreal borderWidth);
};

} // namespace common
