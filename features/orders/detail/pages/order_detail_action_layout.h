#pragma once

#include "features/features_namespace.h"
#include "features/orders/detail/pages/order_detail_action_id.h"
#include "features/orders/detail/pages/order_detail_capabilities.h"

#include <QList>

namespace features::orders {

// Where each offered action sits on the order detail screen: the shortcut rows, the primary
// buttons and the more-actions sheet, each in display order.
struct OrderDetailActionLayout {
    QList<OrderDetailActionId> shortcuts;
    QList<OrderDetailActionId> primary;
    QList<OrderDetailActionId> sheet;

    bool isEmpty() const { return shortcuts.isEmpty() && primary.isEmpty() && sheet.isEmpty(); }
    bool hasSheet() const { return !sheet.isEmpty(); }

    // Pure. The linked offer is offered only once it has been loaded.
    static OrderDetailActionLayout resolve(const OrderDetailCapabilities &capabilities, bool linkedOfferLoaded);

    bool operator==(const OrderDetailActionLayout &) const = default;
};

} // namespace features::orders
