#include "common/common_namespace.h"
#include "common/dashboard/list_material_badge_style.h"

namespace common {

AppTintedBadgeColors ListMaterialBadgeStyle::colors(bool dark, bool stainless)
{
    return AppListBadgeColors::material(dark, stainless);
}

} // namespace common
