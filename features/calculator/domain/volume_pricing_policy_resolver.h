#pragma once

#include "core/models/volume_pricing_tier.h"
#include "features/calculator/domain/volume_pricing_policy.h"
#include "features/features_namespace.h"

#include <QList>

namespace features::calculator {

// Which volume tier prices a tank.
class VolumePricingPolicyResolver {
public:
    // The last tier, in order of minimum volume, whose minimum is at or below the volume rounded
    // to two decimals; the lowest tier for a smaller volume; margin 25 % and discount 20 % with
    // no tiers at all.
    static VolumePricingPolicy resolve(const QList<VolumePricingTier> &tiers, double volumeM3);
};

} // namespace features::calculator
