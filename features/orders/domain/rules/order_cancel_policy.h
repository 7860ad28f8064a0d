#pragma once

#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"
#include "features/orders/domain/order.h"

#include <optional>

namespace features::orders {

// Cancelling and reactivating are managerial: the root user and managers only. A tank whose
// every production stage is done can no longer be cancelled.
class OrderCancelPolicy {
public:
    static bool canCancelOrder(const Order &order, const std::optional<auth::AppUser> &user);
    static bool canReactivateOrder(const Order &order, const std::optional<auth::AppUser> &user);
};

} // namespace features::orders
