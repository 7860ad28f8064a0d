/*
 * Decides who may set, clear or see an order's planned assembly day. Clearing and showing both
 * build on the rule for setting, so a change there reaches all three.
 */
#include "features/orders/domain/rules/order_logistics_policy.h"
#include "features/features_namespace.h"

#include "features/auth/domain/user_edit_policy.h"
#include "features/orders/domain/rules/order_production_stage_resolver.h"

namespace features::orders {

bool OrderLogisticsPolicy::canSetAssemblyDate(const Order &order, const std::optional<auth::AppUser> &user)
{
    // The user is checked first because the next line dereferences it. An order without stages is
    // not fully completed, so its day can still be planned.
    if (!user || order.status != OrderStatus::approved || OrderProductionStageResolver::isFullyCompleted(order))
        return false;
    return auth::UserEditPolicy::isRootUser(*user) || user->isManager() || user->approveOrders();
}

bool OrderLogisticsPolicy::canClearAssemblyDate(const Order &order, const std::optional<auth::AppUser> &user)
{
    return order.plannedAssemblyDate && canSetAssemblyDate(order, user);
}

bool OrderLogisticsPolicy::shouldShowAssemblySection(const Order &order, const std::optional<auth::AppUser> &user)
{
    return canSetAssemblyDate(order, user) || order.plannedAssemblyDate;
}

} // namespace features::orders
