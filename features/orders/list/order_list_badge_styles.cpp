/*
 * Turns an order into the colour pair of its list badges. The status badge goes in two steps:
 * kind() reduces the order to one kind by the first test that holds, and colorsForKind() maps that
 * kind to the theme's palette. The priority badge picks by its level, and the remaining ones
 * depend on the theme alone. No state is kept between calls.
 */
#include "features/orders/list/order_list_badge_styles.h"

#include "features/orders/domain/rules/order_production_stage_resolver.h"

namespace features::orders {

OrderListBadgeKind OrderListStatusBadgeStyle::kind(const Order &order)
{
    if (order.status == OrderStatus::cancelled)
        return OrderListBadgeKind::cancelled;
    if (order.isOnHold)
        return OrderListBadgeKind::onHold;
    // Tested ahead of the production stages, so an order still waiting shows as waiting whatever
    // its stage entries say.
    if (order.status == OrderStatus::pendingApproval)
        return OrderListBadgeKind::pendingApproval;
    // Completion comes first, so a finished order is answered here whether or not isInProduction()
    // would accept it too.
    if (OrderProductionStageResolver::isFullyCompleted(order))
        return OrderListBadgeKind::completed;
    if (OrderProductionStageResolver::isInProduction(order))
        return OrderListBadgeKind::inProduction;
    return OrderListBadgeKind::approved;
}

AppTintedBadgeColors OrderListStatusBadgeStyle::colors(bool isDark, const Order &order)
{
    return colorsForKind(isDark, kind(order));
}

AppTintedBadgeColors OrderListStatusBadgeStyle::colorsForKind(bool isDark, OrderListBadgeKind kind)
{
    switch (kind) {
    case OrderListBadgeKind::pendingApproval:
        return AppListBadgeColors::orderPendingApproval(isDark);
    case OrderListBadgeKind::approved:
        return AppListBadgeColors::orderApproved(isDark);
    case OrderListBadgeKind::inProduction:
        return AppListBadgeColors::orderInProduction(isDark);
    case OrderListBadgeKind::completed:
        return AppListBadgeColors::orderCompleted(isDark);
    case OrderListBadgeKind::cancelled:
        return AppListBadgeColors::orderCancelled(isDark);
    case OrderListBadgeKind::onHold:
        return AppListBadgeColors::orderOnHold(isDark);
    }
    // Reached only by a value that is none of the enumerators; without it such a value would leave
    // the function with no result.
    return AppListBadgeColors::orderApproved(isDark);
}

AppTintedBadgeColors OrderListRevisedBadgeStyle::colors(bool isDark)
{
    return AppListBadgeColors::orderRevised(isDark);
}

AppTintedBadgeColors OrderListAssemblyBadgeStyle::colors(bool isDark)
{
    return AppListBadgeColors::orderAssembly(isDark);
}

AppTintedBadgeColors OrderListPriorityBadgeStyle::colors(bool isDark, OrderPriority priority)
{
    switch (priority) {
    case OrderPriority::urgent:
        return AppListBadgeColors::orderPriorityUrgent(isDark);
    case OrderPriority::high:
        return AppListBadgeColors::orderPriorityHigh(isDark);
    // Normal and low are listed rather than left to a default, and both end in the routine colours
    // below.
    case OrderPriority::normal:
    case OrderPriority::low:
        break;
    }
    return AppListBadgeColors::orderPriorityRoutine(isDark);
}

AppTintedBadgeColors OrderListWorkOrderBadgeStyle::colors(bool isDark)
{
    return AppListBadgeColors::workOrderNumber(isDark);
}

} // namespace features::orders
