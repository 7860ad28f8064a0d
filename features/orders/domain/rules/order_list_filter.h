#pragma once

#include "features/features_namespace.h"
#include "features/orders/domain/order.h"
#include "features/orders/domain/order_list_status_filter.h"

namespace features::orders {

// Which orders a status choice of the list shows. A held order counts as held only, whatever
// its production; a cancelled order as cancelled only, held or not.
class OrderListFilter {
public:
    static bool matches(OrderListStatusFilter filter, const Order &order);
    // Every order when all statuses are selected, also one that no single status describes
    // (an approved order without production stages).
    static bool matchesSelection(const Order &order, const OrderListStatusFilterSelection &selection);
};

} // namespace features::orders
