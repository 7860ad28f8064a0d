/*
 * Answers who may see or create orders, mostly by passing the question on. The general rights come
 * from the offers' rules, and access to a single order from OrderRecordAccessPolicy; the list
 * filter applies the single-order test to each entry.
 */
#include "features/orders/domain/rules/order_visibility.h"
#include "features/features_namespace.h"

#include "features/offers/domain/offer_visibility.h"
#include "features/orders/domain/rules/order_record_access_policy.h"

namespace features::orders {

bool OrderVisibility::canViewAllOrders(const auth::AppUser &user)
{
    // One rule for offers and orders: the offers' list queries are chosen by it too.
    return offers::OrderVisibility::canViewAllOrders(user);
}

bool OrderVisibility::canViewOrder(const Order &order, const auth::AppUser &user)
{
    // The right to all orders is enough by itself; the order's own access is only looked at for
    // users without it.
    return canViewAllOrders(user) || OrderRecordAccessPolicy::hasOrderAccess(order, user);
}

bool OrderVisibility::canCreateOrder(const auth::AppUser &user)
{
    return offers::OrderVisibility::canCreateOrder(user);
}

QList<Order> OrderVisibility::filterForViewer(QList<Order> orders, const auth::AppUser &viewer)
{
    orders.removeIf([&viewer](const Order &order) { return !canViewOrder(order, viewer); });
    return orders;
}

} // namespace features::orders
