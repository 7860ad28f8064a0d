#pragma once

#include "features/features_namespace.h"
#include "features/orders/domain/order_revision.h"

#include <QList>
#include <QSet>
#include <QString>

namespace features::orders {

// The orders list's revision badges: the orders with a revision waiting for its offer or the
// customer, and the orders with any stored revision.
struct OrderRevisionBadgeSets {
    QSet<QString> pendingOrderIds;
    QSet<QString> revisedOrderIds;

    static OrderRevisionBadgeSets fromRevisions(const QList<OrderRevision> &revisions)
    {
        OrderRevisionBadgeSets sets;
        for (const OrderRevision &revision : revisions) {
            sets.revisedOrderIds.insert(revision.orderId);
            if (revision.isPending())
                sets.pendingOrderIds.insert(revision.orderId);
        }
        return sets;
    }

    friend bool operator==(const OrderRevisionBadgeSets &, const OrderRevisionBadgeSets &) = default;
};

} // namespace features::orders
