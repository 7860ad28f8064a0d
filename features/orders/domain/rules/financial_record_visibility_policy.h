#pragma once

#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"
#include "features/orders/domain/order.h"

#include <optional>

namespace features::orders {

// Who sees an order's money: the root user, managers and viewers of every record. The separate
// financial-records right does not open it on its own.
class FinancialRecordVisibilityPolicy {
public:
    static bool canViewFinancialRecords(const std::optional<auth::AppUser> &user);
    // Only an approved order has a record, filed under its work-order number.
    static bool canViewFinancialRecordForOrder(const Order &order, const std::optional<auth::AppUser> &user);
    // The users whose devices read records from the back end rather than from their own cache.
    static bool canReadFinancialRecordsFromRemote(const std::optional<auth::AppUser> &user);
};

} // namespace features::orders
