#include "features/features_namespace.h"
#include "features/offers/utils/offer_list_discount_request_badge_style.h"

namespace features::offers {

AppTintedBadgeColors OfferListDiscountRequestBadgeStyle::colors(bool dark,
                                                               DiscountRequestListBadgeStatus status)
{
    switch (status) {
    case DiscountRequestListBadgeStatus::pending: return AppListBadgeColors::discountRequestPending(dark);
    case DiscountRequestListBadgeStatus::accepted: return AppListBadgeColors::discountRequestAccepted(dark);
    case DiscountRequestListBadgeStatus::rejected: return AppListBadgeColors::discountRequestRejected(dark);
    }
    return AppListBadgeColors::discountRequestPending(dark);
}

} // namespace features::offers
