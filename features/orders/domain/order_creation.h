#pragma once

#include "features/features_namespace.h"
#include "features/offers/domain/offer.h"
#include "features/orders/domain/order.h"

#include <QList>
#include <QString>

namespace features::orders {

// One submit of the create-order screen: make an order for every free unit of the offer.
struct OrderCreationRequest {
    // The offer as the screen shows it. The back end reads the stored offer instead and takes
    // only its id from here.
    offers::Offer offer;
    // What the user entered; used only for a field the offer lacks.
    QString contactName;
    // In E.164 form when it parsed for the chosen country, else as typed.
    QString contactPhone;
    OrderPriority priority = OrderPriority::normal;
    QString specialNotes;
    // The orders the screen already counts for the offer.
    QList<Order> knownOrders;
};

struct OrderCreationOutcome {
    // As stored, by unit index; empty when no unit was free any more.
    QList<Order> created;
    // The units other orders held when these were made, those the user may not see included.
    QList<qint64> takenUnitIndices;
};

} // namespace features::orders
