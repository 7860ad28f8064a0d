#pragma once

#include "core/models/volume_pricing_tier.h"
#include "features/features_namespace.h"

#include <QList>
#include <QString>

#include <optional>

namespace features::calculator {

// The edits the tier administration makes to a tenant's tier list. Every operation returns a new
// list and leaves its input as it was; indexes count in order of minimum volume. The base tier
// (minimum 0) can be edited but never removed, and no second base tier can be added.
class VolumePricingTierListOperations {
public:
    // Position of the first tier with this id, or -1.
    static qsizetype indexById(const QList<VolumePricingTier> &tiers, const QString &id);
    // Adds a tier (a new id when its own is empty or taken) and returns the list in order. A tier
    // starting at exactly 0 is refused: the list comes back unchanged.
    static QList<VolumePricingTier> insertTier(const QList<VolumePricingTier> &tiers,
                                               const VolumePricingTier &tier);
    // The tier at `index` takes the margin, discount and minimum of `tier` and keeps its id; the
    // base tier keeps its minimum of 0.
    static QList<VolumePricingTier> updateTierAtIndex(const QList<VolumePricingTier> &tiers,
                                                      qsizetype index,
                                                      const VolumePricingTier &tier);
    static QList<VolumePricingTier> removeTierAtIndex(const QList<VolumePricingTier> &tiers,
                                                      qsizetype index);
    // Where the add-tier editor starts: 5 above the highest minimum (5 for no tiers).
    static double suggestedNextMinVolumeM3(const QList<VolumePricingTier> &tiers);
    // The key of the problem with a minimum typed into the tier editor (for the tier at
    // `editingIndex`, or for a new one), or nothing.
    static std::optional<QString> validateMinVolumeM3(std::optional<qsizetype> editingIndex,
                                                      const QList<VolumePricingTier> &tiers,
                                                      double value);
    // The volume range of a tier as the tier list names it, in the given language.
    static QString volumeLabelForTier(qsizetype index, const QString &languageCode,
                                      const QList<VolumePricingTier> &tiers);
};

} // namespace features::calculator
