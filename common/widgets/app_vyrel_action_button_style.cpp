/*
 * Fills a style delta in which one colour serves both border and foreground, with a fixed content
 * height and inset. Fields not set here keep what a new StyleDelta holds.
 */
#include "common/common_namespace.h"
#include "common/widgets/app_vyrel_action_button_style.h"

namespace common {

VyrelButton::StyleDelta AppVyrelActionButtonStyle::destructiveOutline(qreal cornerRadius,
                                                                      const QColor &color,
                                                                      qreal borderWidth)
{
    VyrelButton::StyleDelta d;
    d.radius = cornerRadius;
    d.borderColor = color;
    d.borderWidth = borderWidth;
    d.foreground = color;
    d.contentHeight = 44;
    d.horizontalInset = 16;
    return d;
}

} // namespace common
