#pragma once

#include "features/features_namespace.h"

#include <QString>

#include <optional>

namespace features::orders {

// Where an order stands. Rejection is a cancellation made while the order waited for approval;
// production progress lives in the order's runs, not here.
enum class OrderStatus { pendingApproval, approved, cancelled };

class OrderStatusStorage {
public:
    // "pendingApproval", "approved", "cancelled": the only values ever written.
    static QString storageValue(OrderStatus status);
    // The statuses of earlier versions ("leadTimeDefined", "inProduction", "shipped",
    // "assembled", "completed") were all stages of an approved order; anything unknown, and no
    // value, is an order still waiting for approval.
    static OrderStatus fromStorageValue(const std::optional<QString> &value);
};

} // namespace features::orders
