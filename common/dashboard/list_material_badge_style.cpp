/*
 * Picks the badge colours for the theme in force at the call, so a caller must ask again after a
 * theme change.
 */
#include "common/common_namespace.h"
#include "common/dashboard/list_material_badge_style.h"

#include "ui/theme/vyrel_theme_scope.h"

namespace common {

AppTintedBadgeColors ListMaterialBadgeStyle::colors(bool stainless)
{
    return AppListBadgeColors::material(VyrelThemeScope::isDark(), stainless);
}

} // namespace common
