#pragma once

#include "core/models/volume_pricing_tier.h"
#include "features/features_namespace.h"

#include <QList>
#include <QString>

#include <optional>

namespace features::calculator {

// Whether a tier list may be saved: 1 to 10 tiers, the lowest starting at 0, minimums strictly
// increasing and not negative, percentages within 0..100.
class VolumePricingTierValidator {
public:
    static constexpr int kMaxTiers = 10;

    // The translation key of the first problem, or nothing for a well-formed list.
    static std::optional<QString> validate(const QList<VolumePricingTier> &tiers);
};

} // namespace features::calculator
