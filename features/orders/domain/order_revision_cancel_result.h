#pragma once

#include "features/features_namespace.h"
#include "features/orders/domain/order.h"
#include "features/orders/domain/order_revision.h"

#include <optional>

namespace features::orders {

// What a cancellation leaves: the cancelled revision that was asked for, and the controller's
// order as reverted (none when no order of the controller was put back).
struct OrderRevisionCancelResult {
    OrderRevision revision;
    std::optional<Order> order;
};

} // namespace features::orders
