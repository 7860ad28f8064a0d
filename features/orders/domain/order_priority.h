#pragma once

#include "features/features_namespace.h"

#include <QString>

#include <optional>

namespace features::orders {

enum class OrderPriority { urgent, high, normal, low };

class OrderPriorityStorage {
public:
    static QString storageValue(OrderPriority priority);
    // Earlier versions kept "onHold" as a priority; such orders were the least pressing. Anything
    // else unknown, and no value, is normal.
    static OrderPriority fromStorageValue(const std::optional<QString> &value);
    // "order_priority_" followed by the stored name.
    static QString labelKey(OrderPriority priority);
    static const QList<OrderPriority> &values();
};

} // namespace features::orders
