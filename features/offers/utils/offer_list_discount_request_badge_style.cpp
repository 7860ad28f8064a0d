/*
 * Picks the badge colours for a discount request's status from AppListBadgeColors. The theme is
 * read on every call and nothing is kept, so colours obtained before a theme switch must be asked
 * for again.
 */
#include "features/features_namespace.h"
#include "features/offers/utils/offer_list_discount_request_badge_style.h"

#include "ui/theme/vyrel_theme_scope.h"

namespace features::offers {

AppTintedBadgeColors OfferListDiscountRequestBadgeStyle::colors(DiscountRequestListBadgeStatus status)
{
    switch (status) {
    case DiscountRequestListBadgeStatus::pending:
        return AppListBadgeColors::discountRequestPending(VyrelThemeScope::isDark());
    case DiscountRequestListBadgeStatus::accepted:
        return AppListBadgeColors::discountRequestAccepted(VyrelThemeScope::isDark());
    case DiscountRequestListBadgeStatus::rejected:
        return AppListBadgeColors::discountRequestRejected(VyrelThemeScope::isDark());
    }
    // Reached only by a value that no case names, which then looks pending.
    return AppListBadgeColors::discountRequestPending(VyrelThemeScope::isDark());
}

} // namespace features::offers
