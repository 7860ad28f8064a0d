/*
 * Works out which unit numbers of an offer are free by subtracting those held by its orders that
 * are not cancelled. Creating an order is possible exactly while that difference is not empty. Two
 * order lists can be merged by id beforehand, so that a stale copy of an order does not count
 * beside its newer one.
 */
#include "features/orders/domain/rules/order_offer_unit_availability.h"

#include <QHash>

namespace features::orders {

qint64 OrderOfferUnitAvailability::quantityOf(const offers::Offer &offer)
{
    return offer.quantity < 1 ? 1 : offer.quantity;
}

QSet<qint64> OrderOfferUnitAvailability::occupiedUnitIndices(const QList<Order> &orders)
{
    QSet<qint64> taken;
    for (const Order &order : orders) {
        if (order.status != OrderStatus::cancelled)
            taken.insert(order.sourceOfferUnitIndex);
    }
    return taken;
}

QList<qint64> OrderOfferUnitAvailability::availableUnitIndices(const offers::Offer &offer, const QList<Order> &orders)
{
    const QSet<qint64> taken = occupiedUnitIndices(orders);
    QList<qint64> free;
    // Units count from 1: quantity 3 with unit 2 taken leaves 1 and 3. A taken index above the
    // quantity has no effect.
    for (qint64 unit = 1; unit <= quantityOf(offer); ++unit) {
        if (!taken.contains(unit))
            free << unit;
    }
    return free;
}

bool OrderOfferUnitAvailability::canCreateFromOffer(const offers::Offer &offer, const QList<Order> &orders)
{
    return !availableUnitIndices(offer, orders).isEmpty();
}

QList<Order> OrderOfferUnitAvailability::mergeById(const QList<Order> &first, const QList<Order> &second)
{
    QList<Order> merged;
    QHash<QString, qsizetype> positions;
    for (const QList<Order> *list : {&first, &second}) {
        for (const Order &order : *list) {
            const auto at = positions.constFind(order.id);
            if (at != positions.constEnd()) {
                // The second list is walked last, so its copy wins: A1, B1 merged with B2, C1
                // gives A1, B2, C1.
                merged[*at] = order;
                continue;
            }
            // The size before appending is the index the order is about to get.
            positions.insert(order.id, merged.size());
            merged << order;
        }
    }
    return merged;
}

} // namespace features::orders
