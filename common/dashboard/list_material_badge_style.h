#pragma once

#include "common/common_namespace.h"
#include "ui/theme/app_list_badge_colors.h"

namespace common {

// The material badge of offer, order and assembly-plan cards, in the current theme.
class ListMaterialBadgeStyle {
public:
    static AppTintedBadgeColors colors(bool stainless);
};

} // namespace common
