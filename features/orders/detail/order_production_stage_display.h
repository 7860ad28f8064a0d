#pragma once

#include "features/features_namespace.h"
#include "features/orders/domain/order_production_stage_entry.h"

#include <QString>

namespace features::orders {

// The small print under a completed production stage.
class OrderProductionStageDisplay {
public:
    // Who completed it and when, then its notes on a line of their own; empty for an entry that
    // does not say who completed it and when, notes or not.
    static QString metadataLine(const OrderProductionStageEntry &entry, const QString &languageCode);
};

} // namespace features::orders
