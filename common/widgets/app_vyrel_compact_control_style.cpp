/*
 * Supplies the outline style and the common height of compact controls. Both functions read the
 * current theme at each call, while the corner radius is a constant and the outline's height and
 * inset come from the caller.
 */
#include "common/common_namespace.h"
#include "common/widgets/app_vyrel_compact_control_style.h"

#include "ui/theme/vyrel_theme_scope.h"

namespace common {

VyrelButton::StyleDelta AppVyrelCompactControlStyle::outline(qreal contentHeight,
                                                             qreal horizontalInset)
{
    const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
    VyrelButton::StyleDelta d;
    d.radius = borderRadius;
    d.borderColor = theme.colors.border;
    d.borderWidth = theme.borderWidth;
    d.contentHeight = contentHeight;
    d.horizontalInset = horizontalInset;
    return d;
}

qreal appVyrelToolbarControlHeight()
{
    return VyrelThemeScope::current().smallControlHeight;
}

} // namespace common
