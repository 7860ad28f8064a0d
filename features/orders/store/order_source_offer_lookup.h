#pragma once

#include "features/features_namespace.h"
#include "features/orders/domain/order.h"
#include "features/orders/store/order_repository.h"

#include <QCoroTask>

namespace features::orders {

// The orders made from an offer: its own units, then the orders whose revision offer in force it
// is, each once, by unit index.
class OrderSourceOfferLookup {
public:
    // Failures of the store reach the caller. `orders` defaults to the registry's repository.
    static QCoro::Task<QList<Order>> loadOrdersForOffer(QString offerId, OrderRepository *orders = nullptr);
};

} // namespace features::orders
