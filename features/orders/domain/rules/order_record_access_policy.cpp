/*
 * Decides who may see an order's record and who may change its access. Being named in the access
 * list grants sight only, and managing depends on role or on having created the order.
 */
#include "features/orders/domain/rules/order_record_access_policy.h"
#include "features/features_namespace.h"

#include "features/auth/domain/user_edit_policy.h"
#include "features/offers/domain/offer_visibility.h"
#include "features/orders/domain/rules/order_visibility.h"

namespace features::orders {

bool OrderRecordAccessPolicy::hasOrderAccess(const Order &order, const auth::AppUser &user)
{
    // Any one of the three grounds is enough, so removing a user from the list does not shut out
    // the creator or a viewer of all orders.
    return OrderVisibility::canViewAllOrders(user) || offers::OfferOwnerIdentity::matchesViewer(order.createdByUserId, user)
        || order.visibleToUserIds.contains(user.id());
}

bool OrderRecordAccessPolicy::canManageOrderAccess(const Order &order, const auth::AppUser &user)
{
    return auth::UserEditPolicy::isRootUser(user) || user.isManager()
        || offers::OfferOwnerIdentity::matchesViewer(order.createdByUserId, user);
}

} // namespace features::orders
