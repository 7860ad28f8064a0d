#pragma once

#include "features/features_namespace.h"
#include "features/orders/domain/order.h"

#include <QList>

namespace features::orders {

// The orders list's order. The units of one offer share their creation instant, so the ties
// matter: an order with a work-order number comes before one without, numbered orders by number
// and then unit, both descending, and unnumbered ones by id text, descending.
class OrderListSort {
public:
    static QList<Order> sortOrdersForDisplay(QList<Order> orders);
    // Whether `a` is listed before `b`: the order sortOrdersForDisplay gives.
    static bool listedBefore(const Order &a, const Order &b);
};

} // namespace features::orders
