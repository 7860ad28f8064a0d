#pragma once

#include "features/features_namespace.h"

#include <QList>
#include <QString>

#include <optional>

namespace features::orders {

enum class OrderHoldReason { assemblySiteNotReady, customerWantsLaterAssembly, paymentNotMade, other };

class OrderHoldReasonStorage {
public:
    static QString storageValue(OrderHoldReason reason);
    // No value is no reason; a text that names no reason still says the order was held for
    // something, so it reads as `other`.
    static std::optional<OrderHoldReason> fromStorageValue(const std::optional<QString> &value);
    static const QList<OrderHoldReason> &values();
};

} // namespace features::orders
