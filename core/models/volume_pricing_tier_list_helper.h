#pragma once

#include "core/models/volume_pricing_tier.h"

#include <QList>

namespace core {

// Operations on a tenant's tier list; each returns a new list and leaves its input as it was.
class VolumePricingTierListHelper {
public:
    static QList<VolumePricingTier> clone(const QList<VolumePricingTier> &tiers);
    // Same order; a tier whose id is empty or already used by an earlier tier gets a new one.
    static QList<VolumePricingTier> ensureUniqueIds(const QList<VolumePricingTier> &tiers);
    // Sorted by minimum volume; tiers with equal minimums keep their relative order.
    static QList<VolumePricingTier> normalizeOrder(const QList<VolumePricingTier> &tiers);
};

} // namespace core
