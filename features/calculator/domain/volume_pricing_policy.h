#pragma once
#include "features/features_namespace.h"


namespace features::calculator {

// The margin and the largest staff discount that apply to one tank volume.
struct VolumePricingPolicy {
    double marginPercent = 25.0;
    double maxDiscountPercent = 20.0;

    friend bool operator==(const VolumePricingPolicy &, const VolumePricingPolicy &) = default;
};

} // namespace features::calculator
