/*
 * Merges two reads of the repository, orders made from the offer and orders following it as active
 * offer, into one list sorted by unit index.
 */
#include "features/orders/store/order_source_offer_lookup.h"

#include "core/startup/app_repository_registry.h"

#include <QSet>

#include <algorithm>

namespace features::orders {

QCoro::Task<QList<Order>> OrderSourceOfferLookup::loadOrdersForOffer(QString offerId, OrderRepository *orders)
{
    OrderRepository &repository = orders ? *orders : AppRepositoryRegistry::orderRepository();
    QCoro::Task<QList<Order>> bySource = repository.getOrdersBySourceOfferId(offerId);
    QList<Order> found = co_await std::move(bySource);
    QCoro::Task<QList<Order>> byActive = repository.getOrdersByActiveSourceOfferId(offerId);
    const QList<Order> active = co_await std::move(byActive);
    QSet<QString> ids;
    for (const Order &order : found)
        ids.insert(order.id);
    for (const Order &order : active) {
        // An order in both results is kept from the first read only.
        if (!ids.contains(order.id))
            found.append(order);
    }
    // Stability keeps source orders ahead on equal indexes: source units 1 and 2 with an active
    // unit 1 give source 1, active 1, source 2.
    std::stable_sort(found.begin(), found.end(),
                     [](const Order &a, const Order &b) { return a.sourceOfferUnitIndex < b.sourceOfferUnitIndex; });
    co_return found;
}

} // namespace features::orders
