/*
 * Answers permission questions from the user's rights and the order's state, with dragging built
 * on the right to write, so a change to canWriteReservations also changes who may drag.
 */
#include "features/assembly_plan/utils/assembly_plan_policy.h"

#include "features/auth/domain/user_edit_policy.h"
#include "features/orders/domain/rules/order_production_stage_resolver.h"
#include "features/orders/domain/rules/order_visibility.h"

namespace features::assembly_plan {

bool AssemblyPlanPolicy::canWriteReservations(const std::optional<auth::AppUser> &user)
{
    if (!user)
        return false;
    // Any one of the three is enough.
    return auth::UserEditPolicy::isRootUser(*user) || user->isManager() || user->approveOrders();
}

bool AssemblyPlanPolicy::canDragOrder(const orders::Order &order, const std::optional<auth::AppUser> &user)
{
    return canWriteReservations(user) && !orders::OrderProductionStageResolver::isFullyCompleted(order);
}

bool AssemblyPlanPolicy::canOpenOrderDetail(const orders::Order &order, const std::optional<auth::AppUser> &user)
{
    // The test for a user comes first because && stops there, so an empty optional is not
    // dereferenced.
    return user && orders::OrderVisibility::canViewOrder(order, *user);
}

} // namespace features::assembly_plan
