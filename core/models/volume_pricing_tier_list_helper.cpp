/*
 * Copies a tier list, repairs its ids or sorts it by minimum volume. The functions do not call one
 * another, so a caller who needs both unique ids and sorted order must call both.
 */
#include "core/models/volume_pricing_tier_list_helper.h"

#include <QSet>

#include <algorithm>

namespace core {

QList<VolumePricingTier> VolumePricingTierListHelper::clone(const QList<VolumePricingTier> &tiers)
{
    QList<VolumePricingTier> copy;
    copy.reserve(tiers.size());
    for (const VolumePricingTier &tier : tiers)
        copy.append(tier.copyWith());
    return copy;
}

QList<VolumePricingTier> VolumePricingTierListHelper::ensureUniqueIds(const QList<VolumePricingTier> &tiers)
{
    QList<VolumePricingTier> unique;
    unique.reserve(tiers.size());
    QSet<QString> seen;
    for (const VolumePricingTier &tier : tiers) {
        // With the ids "a", "a" and an empty one, the first tier keeps "a" and the other two get
        // generated ids.
        const bool fresh = !tier.id().isEmpty() && !seen.contains(tier.id());
        unique.append(fresh ? tier : tier.withId(VolumePricingTier::generateId()));
        // Records the id the tier ended up with, so later tiers are checked against generated ids
        // too.
        seen.insert(unique.last().id());
    }
    return unique;
}

QList<VolumePricingTier> VolumePricingTierListHelper::normalizeOrder(const QList<VolumePricingTier> &tiers)
{
    QList<VolumePricingTier> sorted = tiers;
    // The comparison must stay strict, since std::stable_sort requires that equal elements never
    // compare as less.
    std::stable_sort(sorted.begin(), sorted.end(), [](const VolumePricingTier &a, const VolumePricingTier &b) {
        return a.minVolumeM3() < b.minVolumeM3();
    });
    return sorted;
}

} // namespace core
