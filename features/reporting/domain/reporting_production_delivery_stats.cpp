/*
 * Carries the production and delivery figures between the struct and a flat document map. Reading
 * and writing use the same four keys, so a key changed on one side must change on the other.
 */
#include "features/reporting/domain/reporting_production_delivery_stats.h"

#include "features/reporting/domain/reporting_firestore_fields.h"

namespace features::reporting {

using Fields = ReportingFirestoreFields;

ReportingProductionDeliveryStats ReportingProductionDeliveryStats::fromFirestore(const cloud::MapValue &data)
{
    ReportingProductionDeliveryStats stats;
    stats.producedCount = Fields::integer(data, QStringLiteral("ordersProducedCount"));
    stats.producedVolumeM3 = Fields::real(data, QStringLiteral("ordersProducedVolumeM3"));
    stats.deliveredCount = Fields::integer(data, QStringLiteral("ordersDeliveredCount"));
    stats.deliveredVolumeM3 = Fields::real(data, QStringLiteral("ordersDeliveredVolumeM3"));
    return stats;
}

// Sets its four keys in the caller's map and leaves the others alone, so
// ReportingSummary::toFirestore can put them beside its own fields.
void ReportingProductionDeliveryStats::writeFirestore(cloud::MapValue &data) const
{
    data[QStringLiteral("ordersProducedCount")] = cloud::Value(producedCount);
    data[QStringLiteral("ordersProducedVolumeM3")] = cloud::Value(producedVolumeM3);
    data[QStringLiteral("ordersDeliveredCount")] = cloud::Value(deliveredCount);
    data[QStringLiteral("ordersDeliveredVolumeM3")] = cloud::Value(deliveredVolumeM3);
}

// One figure above zero is enough, which lets a period with production alone count as having data.
bool ReportingProductionDeliveryStats::hasData() const
{
    return producedCount > 0 || producedVolumeM3 > 0 || deliveredCount > 0 || deliveredVolumeM3 > 0;
}

} // namespace features::reporting
