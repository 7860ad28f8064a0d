#include "ui/theme/app_production_stage_colors.h"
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
    return QColor::fromRgb(dark ? 0x3558B8 : 0x2E4568);
}

QColor AppProductionStageColors::pending()
{
    const bool dark = VyrelThemeScope::isDark();
    return QColor::fromRgb(dark ? 0x92A6D8 : 0x6B7280);
}

QColor AppProductionStageColors::revert()
{
    const bool dark = VyrelThemeScope::isDark();
    return QColor::fromRgb(dark ? 0xFF453A : 0xF04438);
}

} // namespace ui
