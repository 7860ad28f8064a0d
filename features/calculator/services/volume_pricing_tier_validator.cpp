/*
 * Decides whether a whole tier list is well formed and names the first problem by its translation
 * key. Size is checked first, then the base tier, then each tier in order of minimum volume, so
 * the order of the caller's list does not matter.
 */
#include "features/calculator/services/volume_pricing_tier_validator.h"
#include "features/features_namespace.h"

#include "core/models/volume_pricing_tier_list_helper.h"

namespace features::calculator {

namespace {

bool isRatio(double percent)
{
    // Both ends are allowed; NaN fails both comparisons and is refused.
    return percent >= 0 && percent <= 100;
}

} // namespace

std::optional<QString> VolumePricingTierValidator::validate(const QList<VolumePricingTier> &tiers)
{
    // Must come before first() below, which needs a non-empty list.
    if (tiers.isEmpty())
        return QStringLiteral("volume_pricing_tiers_required");
    if (tiers.size() > kMaxTiers)
        return QStringLiteral("volume_pricing_tiers_max_exceeded");
    const QList<VolumePricingTier> sorted = VolumePricingTierListHelper::normalizeOrder(tiers);
    // A list whose lowest minimum is 2 fails here, since volumes under 2 would have no tier.
    if (sorted.first().minVolumeM3() != 0)
        return QStringLiteral("volume_pricing_base_tier_required");
    for (qsizetype i = 0; i < sorted.size(); ++i) {
        const VolumePricingTier &tier = sorted.at(i);
        if (!isRatio(tier.marginPercent()) || !isRatio(tier.maxDiscountPercent()))
            return QStringLiteral("please_enter_ratio_between_0_100");
        if (tier.minVolumeM3() < 0)
            return QStringLiteral("volume_pricing_min_volume_must_be_positive");
        // Equal minimums fail too: 0, 5, 5 is refused at the third tier.
        if (i > 0 && !(tier.minVolumeM3() > sorted.at(i - 1).minVolumeM3()))
            return QStringLiteral("volume_pricing_min_volume_must_increase");
    }
    return std::nullopt;
}

} // namespace features::calculator
