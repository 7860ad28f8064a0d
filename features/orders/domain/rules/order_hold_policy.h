#pragma once

#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"
#include "features/orders/domain/order.h"

#include <optional>

namespace features::orders {

// Holding an order stops its production; it is for the root user, managers and approvers, and
// only while the order is neither cancelled nor finished.
class OrderHoldPolicy {
public:
    static bool canManageHold(const Order &order, const std::optional<auth::AppUser> &user);
    // Only an order that has a work-order number, i.e. one that reached the workshop.
    static bool canSetHoldOnDetail(const Order &order, const std::optional<auth::AppUser> &user);
    static bool canClearHold(const Order &order, const std::optional<auth::AppUser> &user);
};

} // namespace features::orders
