#include "features/calculator/domain/volume_pricing_policy_resolver.h"
#include "features/features_namespace.h"

#include "core/models/volume_pricing_tier_list_helper.h"
#include "core/utils/exchange_rate_rounding.h"
#include "features/calculator/domain/calculator_constants.h"

namespace features::calculator {

VolumePricingPolicy VolumePricingPolicyResolver::resolve(const QList<VolumePricingTier> &tiers,
                                                         double volumeM3)
{
    if (tiers.isEmpty())
        return {calculator::kDefaultMarginPercent, calculator::kDefaultMaxDiscountPercent};
    // Tier bounds are compared with the volume as the user sees it, with two decimals: 9.999 m³
    // shows as 10.00 and takes the tier that starts at 10.
    const double volume = ExchangeRateRounding::round(volumeM3);
    const QList<VolumePricingTier> sorted = VolumePricingTierListHelper::normalizeOrder(tiers);
    const VolumePricingTier *chosen = &sorted.first();
    for (const VolumePricingTier &tier : sorted) {
        if (tier.minVolumeM3() <= volume)
            chosen = &tier;
    }
    return {chosen->marginPercent(), chosen->maxDiscountPercent()};
}

} // namespace features::calculator
