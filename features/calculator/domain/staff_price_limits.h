#pragma once
#include "features/features_namespace.h"


namespace features::calculator {

// The bounds a user who is not a manager must respect, in the display currency with VAT.
struct StaffPriceLimits {
    double minimumPrice = 0.0;
    double maximumDiscountAmount = 0.0;

    friend bool operator==(const StaffPriceLimits &, const StaffPriceLimits &) = default;
};

} // namespace features::calculator
