#pragma once

#include "features/features_namespace.h"
#include "features/offers/models/discount_request_list_badge_status.h"
#include "ui/theme/app_list_badge_colors.h"

namespace features::offers {

// The colours of a discount request's badge on list cards, by its state, in the current theme.
class OfferListDiscountRequestBadgeStyle {
public:
    static AppTintedBadgeColors colors(DiscountRequestListBadgeStatus status);
};

} // namespace features::offers
