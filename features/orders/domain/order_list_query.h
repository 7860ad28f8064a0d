#pragma once

#include "features/features_namespace.h"
#include "features/orders/domain/order.h"
#include "features/orders/domain/order_list_status_filter.h"

#include <QString>

namespace features::orders {

// What the orders list shows of the orders a viewer may see: those of the selected statuses,
// found by a search. The store answers it page by page and counts it; `admits` is the same
// question asked of one order in memory.
struct OrderListQuery {
    OrderListStatusFilterSelection selection;
    QString search;

    bool admits(const Order &order) const;
};

} // namespace features::orders
