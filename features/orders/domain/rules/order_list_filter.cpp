/*
 * Sorts orders under the list's filters, alone or several joined by "or". A hold takes an order
 * out of the pending, production and completed filters.
 */
#include "features/orders/domain/rules/order_list_filter.h"

#include "features/orders/domain/rules/order_production_stage_resolver.h"

namespace features::orders {

bool OrderListFilter::matches(OrderListStatusFilter filter, const Order &order)
{
    switch (filter) {
    case OrderListStatusFilter::all:
        return true;
    case OrderListStatusFilter::pendingApproval:
        return order.status == OrderStatus::pendingApproval && !order.isOnHold;
    case OrderListStatusFilter::onHold:
        // An order both held and cancelled is left to the `cancelled` filter, besides `all`.
        return order.isOnHold && order.status != OrderStatus::cancelled;
    case OrderListStatusFilter::inProduction:
        return !order.isOnHold && OrderProductionStageResolver::matchesInProductionFilter(order);
    case OrderListStatusFilter::completed:
        return !order.isOnHold && OrderProductionStageResolver::isFullyCompleted(order);
    case OrderListStatusFilter::cancelled:
        return order.status == OrderStatus::cancelled;
    }
    // A value that no case names matches nothing.
    return false;
}

bool OrderListFilter::matchesSelection(const Order &order, const OrderListStatusFilterSelection &selection)
{
    if (selection.isAllSelected())
        return true;
    for (OrderListStatusFilter filter : selection.filters()) {
        if (matches(filter, order))
            return true;
    }
    // A selection with no filters that does not count as all selected shows no order.
    return false;
}

} // namespace features::orders
