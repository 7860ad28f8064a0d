#pragma once

#include "common/widgets/vyrel_button.h"

class AppVyrelActionButtonStyle {
public:
    // Outline button redrawn in one colour (border, label, icon, spinner), 44 px high.
    static VyrelButton::StyleDelta destructiveOutline(qreal cornerRadius, const QColor &color,
                                                      qreal borderWidth);
};
