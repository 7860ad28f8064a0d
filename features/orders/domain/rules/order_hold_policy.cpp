/*
 * Checks holds in two layers: canManageHold judges the order's state and the user's rights, and
 * the other two add whether a hold is already set. An order can therefore pass only one of setting
 * and clearing at a time.
 */
#include "features/orders/domain/rules/order_hold_policy.h"
#include "features/features_namespace.h"

#include "features/auth/domain/user_edit_policy.h"
#include "features/orders/domain/rules/order_production_stage_resolver.h"

namespace features::orders {

bool OrderHoldPolicy::canManageHold(const Order &order, const std::optional<auth::AppUser> &user)
{
    if (!user || order.status == OrderStatus::cancelled || OrderProductionStageResolver::isFullyCompleted(order))
        return false;
    return auth::UserEditPolicy::isRootUser(*user) || user->isManager() || user->approveOrders();
}

bool OrderHoldPolicy::canSetHoldOnDetail(const Order &order, const std::optional<auth::AppUser> &user)
{
    // A second hold is refused, as it would replace the reason, notes and person of the first.
    if (order.isOnHold || !order.workOrderNumber)
        return false;
    return canManageHold(order, user);
}

bool OrderHoldPolicy::canClearHold(const Order &order, const std::optional<auth::AppUser> &user)
{
    return order.isOnHold && canManageHold(order, user);
}

} // namespace features::orders
