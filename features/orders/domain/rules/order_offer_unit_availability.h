#pragma once

#include "features/features_namespace.h"
#include "features/offers/domain/offer.h"
#include "features/orders/domain/order.h"

#include <QList>
#include <QSet>

namespace features::orders {

// Which units of an offer still wait for an order. A unit is taken while an order of the offer
// for it is anything but cancelled: cancelling (or rejecting) an order frees its unit. The
// orders handed in are trusted to be the offer's own.
class OrderOfferUnitAvailability {
public:
    // The offer's quantity, a quantity below 1 counting as 1.
    static qint64 quantityOf(const offers::Offer &offer);
    static QSet<qint64> occupiedUnitIndices(const QList<Order> &orders);
    // 1 to the quantity, ascending, without the occupied ones.
    static QList<qint64> availableUnitIndices(const offers::Offer &offer, const QList<Order> &orders);
    static bool canCreateFromOffer(const offers::Offer &offer, const QList<Order> &orders);
    // Both lists by `id`: an id keeps the place of its first appearance and the order of the
    // later list.
    static QList<Order> mergeById(const QList<Order> &first, const QList<Order> &second);
};

} // namespace features::orders
