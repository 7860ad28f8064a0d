/*
 * Computes the lowest staff price: with base 1000 and 10 percent, a cost of 800 gives 900 and a
 * cost of 950 gives 950.
 */
#include "features/offers/domain/staff_price_floor.h"

#include <algorithm>

namespace features::offers {

double StaffPriceFloor::staffFloorTl(double baseTl, double costTl, double maxDiscountPercent)
{
    return std::max(baseTl * (1.0 - maxDiscountPercent / 100.0), costTl);
}

} // namespace features::offers
