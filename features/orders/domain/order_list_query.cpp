/*
 * Decides in memory whether one order belongs to a list query.
 */
#include "features/orders/domain/order_list_query.h"
#include "features/features_namespace.h"

#include "features/orders/domain/rules/order_list_filter.h"
#include "features/orders/domain/rules/order_search_filter.h"

namespace features::orders {

bool OrderListQuery::admits(const Order &order) const
{
    if (!OrderListFilter::matchesSelection(order, selection))
        return false;
    // A blank search admits the order; any other search is passed on untrimmed.
    return search.trimmed().isEmpty() || OrderSearchFilter::matches(order, search);
}

} // namespace features::orders
