/*
 * Rounds through decimal text, giving the double nearest to the two-decimal figure; NaN and
 * infinity pass unchanged.
 */
#include "core/utils/exchange_rate_rounding.h"

#include "core/utils/fixed_point_text.h"

#include <cmath>

namespace core {

double ExchangeRateRounding::round(double value)
{
    if (!std::isfinite(value))
        return value;
    return FixedPointText::format(value, 2).toDouble();
}

} // namespace core
