#pragma once

#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"
#include "features/orders/domain/order.h"

#include <optional>

namespace features::orders {

// Who may approve (and by the same rule reject) an order waiting for approval: the root user and
// managers, or a holder of the approval right who did not create the order, so that nobody
// without managerial rank approves their own work.
class OrderApprovalPolicy {
public:
    static bool canApproveOrder(const Order &order, const std::optional<auth::AppUser> &user);
};

} // namespace features::orders
