/*
 * Allows two opposite moves by the order's status: cancelling needs an order not yet cancelled,
 * reactivating a cancelled one, so no order passes both at once. The same rank test then decides
 * on the user.
 */
#include "features/orders/domain/rules/order_cancel_policy.h"
#include "features/features_namespace.h"

#include "features/auth/domain/user_edit_policy.h"
#include "features/orders/domain/rules/order_production_stage_resolver.h"

namespace features::orders {

namespace {

bool isManagerial(const auth::AppUser &user)
{
    return auth::UserEditPolicy::isRootUser(user) || user.isManager();
}

} // namespace

bool OrderCancelPolicy::canCancelOrder(const Order &order, const std::optional<auth::AppUser> &user)
{
    // The user is tested first, so `*user` below is reached only when there is one.
    if (!user || order.status == OrderStatus::cancelled || OrderProductionStageResolver::isFullyCompleted(order))
        return false;
    return isManagerial(*user);
}

bool OrderCancelPolicy::canReactivateOrder(const Order &order, const std::optional<auth::AppUser> &user)
{
    return user && order.status == OrderStatus::cancelled && isManagerial(*user);
}

} // namespace features::orders
