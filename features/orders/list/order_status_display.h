#pragma once

#include "features/features_namespace.h"
#include "features/orders/domain/order.h"

#include <QString>

namespace features::orders {

// The one word that says where an order stands, on its card and its detail screen: cancelled
// and held win over everything, a started production shows the stage it reached last.
class OrderStatusDisplay {
public:
    static QString label(const Order &order);
};

} // namespace features::orders
