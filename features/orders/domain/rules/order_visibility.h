#pragma once

#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"
#include "features/orders/domain/order.h"

#include <QList>

#include <optional>

namespace features::orders {

// Who sees every order, who may see one order and who may create orders. Pure tests of the user
// and the order; callers without a signed-in user treat that as "no".
class OrderVisibility {
public:
    static bool canViewAllOrders(const auth::AppUser &user);
    static bool canViewOrder(const Order &order, const auth::AppUser &user);
    static bool canCreateOrder(const auth::AppUser &user);
    // The orders `viewer` may see, in their given order. Taken by value: a list handed over is
    // thinned in place, with no order copied.
    static QList<Order> filterForViewer(QList<Order> orders, const auth::AppUser &viewer);
};

} // namespace features::orders
