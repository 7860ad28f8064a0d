#pragma once

#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"
#include "features/orders/domain/order.h"

#include <optional>

namespace features::orders {

// Planning the assembly day of an approved, unfinished order is for the root user, managers and
// approvers.
class OrderLogisticsPolicy {
public:
    static bool canSetAssemblyDate(const Order &order, const std::optional<auth::AppUser> &user);
    static bool canClearAssemblyDate(const Order &order, const std::optional<auth::AppUser> &user);
    // Shown to those who may plan it, and to everyone once a day is planned.
    static bool shouldShowAssemblySection(const Order &order, const std::optional<auth::AppUser> &user);
};

} // namespace features::orders
