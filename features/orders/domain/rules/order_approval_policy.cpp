/*
 * Settles an approval by the order's status first, then the user's rank, then who created the
 * order.
 */
#include "features/orders/domain/rules/order_approval_policy.h"
#include "features/features_namespace.h"

#include "features/auth/domain/user_edit_policy.h"
#include "features/offers/domain/offer_visibility.h"

namespace features::orders {

bool OrderApprovalPolicy::canApproveOrder(const Order &order, const std::optional<auth::AppUser> &user)
{
    if (!user || order.status != OrderStatus::pendingApproval)
        return false;
    if (auth::UserEditPolicy::isRootUser(*user) || user->isManager())
        return true;
    // The rank test has to come before this one: a manager who created the order would be refused
    // here.
    return user->approveOrders() && !offers::OfferOwnerIdentity::matchesViewer(order.createdByUserId, *user);
}

} // namespace features::orders
