/*
 * Completed is a fixed green, while the other stages depend on the theme active at the time of the
 * call, so a colour kept by a caller does not follow a later theme switch.
 */
#include "ui/theme/app_production_stage_colors.h"
#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/vyrel_theme_scope.h"
#include "ui/ui_namespace.h"

namespace ui {

QColor AppProductionStageColors::completed()
{
    return QColor::fromRgb(0x12B76A);
}

QColor AppProductionStageColors::current()
{
    const bool dark = VyrelThemeScope::isDark();
    return AppUiColorConstants::linkInk(dark);
}

QColor AppProductionStageColors::pending()
{
    return VyrelThemeScope::current().colors.mutedForeground;
}

QColor AppProductionStageColors::revert()
{
    const bool dark = VyrelThemeScope::isDark();
    return QColor::fromRgb(dark ? 0xFF453A : 0xF04438);
}

} // namespace ui
