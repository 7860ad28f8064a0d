#pragma once

#include "features/features_namespace.h"
#include "features/orders/domain/order_hold_reason.h"

#include <QString>

namespace features::orders {

// The words for why an order is on hold.
class OrderHoldDisplay {
public:
    // "order_hold_reason_" and the reason's stored name.
    static QString reasonLabelKey(OrderHoldReason reason);
    static QString reasonLabel(OrderHoldReason reason, const QString &languageCode = QString());
};

} // namespace features::orders
