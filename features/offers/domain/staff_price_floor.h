#pragma once

#include "features/features_namespace.h"

namespace features::offers {

// The lowest unit price a staff user may store: the price adjustment page caps its fields with
// it and the back end checks a stored offer against it, so both compute it here.
class StaffPriceFloor {
public:
    // The larger of `baseTl` less `maxDiscountPercent` and `costTl`.
    static double staffFloorTl(double baseTl, double costTl, double maxDiscountPercent);
};

} // namespace features::offers
