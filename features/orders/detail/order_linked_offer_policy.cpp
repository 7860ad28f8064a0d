/*
 * Decides whether a user may be led from an order to the offer behind it: access to offers in
 * general is required first, then access to either record is enough.
 */
#include "features/orders/detail/order_linked_offer_policy.h"
#include "features/features_namespace.h"

#include "features/auth/utils/feature_access_policy.h"
#include "features/offers/domain/record_access_policy.h"
#include "features/orders/domain/rules/order_record_access_policy.h"

namespace features::orders {

bool OrderLinkedOfferPolicy::canViewLinkedOffer(const std::optional<offers::Offer> &linkedOffer, const Order &order,
                                                const std::optional<auth::AppUser> &user)
{
    if (!user || !auth::FeatureAccessPolicy::canAccessOffers(user))
        return false;
    if (OrderRecordAccessPolicy::hasOrderAccess(order, *user))
        return true;
    // With no linked offer this gives false, so order access is then the only way in.
    return linkedOffer && offers::RecordAccessPolicy::hasOfferAccess(*linkedOffer, *user);
}

} // namespace features::orders
