#pragma once

#include "features/features_namespace.h"
#include "ui/theme/app_list_badge_colors.h"

namespace features::offers {

// Shared looks of the offers list, also used by the order lists and the assembly plan, in the
// current theme.
class OfferListConstants {
public:
    static AppTintedBadgeColors vatExcludedBadgeColors();
};

} // namespace features::offers
