#include "core/utils/money_rounding.h"

#include "core/utils/fixed_point_text.h"

#include <cmath>

namespace core {

double MoneyRounding::toCents(double amount)
{
    if (!std::isfinite(amount))
        return amount;
    // Read back from the printed text: the nearest double to a whole number of cents prints
    // as exactly those cents again.
    return FixedPointText::format(amount, 2).toDouble();
}

} // namespace core
