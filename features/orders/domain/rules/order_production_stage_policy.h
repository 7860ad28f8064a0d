#pragma once

#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"
#include "features/orders/domain/order.h"

#include <optional>

namespace features::orders {

// Who may move an approved order, not on hold, through its production stages. The last stage is
// the delivery and assembly, which needs its own right instead of the production right.
class OrderProductionStagePolicy {
public:
    static bool canCompleteNextStage(const Order &order, const std::optional<auth::AppUser> &user);
    // The root user, managers and approvers, or whoever entered the stage being taken back.
    static bool canRevertLastStage(const Order &order, const std::optional<auth::AppUser> &user);
};

} // namespace features::orders
