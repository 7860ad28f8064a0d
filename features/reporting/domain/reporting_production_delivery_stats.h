#pragma once

#include "cloud/documents/value.h"
#include "features/features_namespace.h"

namespace features::reporting {

// Orders that passed a production stage in a period, and orders that reached their last stage in
// it. One order may be both.
struct ReportingProductionDeliveryStats {
    qint64 producedCount = 0;
    double producedVolumeM3 = 0.0;
    qint64 deliveredCount = 0;
    double deliveredVolumeM3 = 0.0;

    // "ordersProducedCount", "ordersProducedVolumeM3", "ordersDeliveredCount",
    // "ordersDeliveredVolumeM3"; absent or null reads as 0, anything but a number throws
    // core::FormatException.
    static ReportingProductionDeliveryStats fromFirestore(const cloud::MapValue &data);
    void writeFirestore(cloud::MapValue &data) const;

    bool hasData() const;

    friend bool operator==(const ReportingProductionDeliveryStats &, const ReportingProductionDeliveryStats &) = default;
};

} // namespace features::reporting
