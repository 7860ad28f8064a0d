#pragma once

#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"
#include "features/orders/domain/order.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace features::orders {

// Which other orders made from the same offer may join an order's revision request.
class OrderRevisionSiblingEligibility {
public:
    // The offer an order follows now: its revision offer once one was approved, else the offer it
    // was made from.
    static QString effectiveSourceOfferId(const Order &order);

    // The candidates other than `order` that follow the same offer, are not in `excludedOrderIds`
    // (those with a revision already waiting) and whose revision `user` may request; by unit.
    static QList<Order> eligibleSiblings(const Order &order, const QSet<QString> &excludedOrderIds,
                                         const QList<Order> &candidates, const std::optional<auth::AppUser> &user);
};

} // namespace features::orders
