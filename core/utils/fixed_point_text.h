#pragma once

#include <QString>

namespace core {

// A real written with a fixed number of decimals, the way every price, rate and percentage of the
// application is written before it is grouped or parsed back.
//
// The value is rounded from its exact binary value, halves away from zero, so 0.125 gives "0.13"
// (it is exactly half way) while 2.675 gives "2.67" (its binary value lies just below the half).
// Multiplying by 100 and rounding would get both of these wrong in one direction or the other.
class FixedPointText {
public:
    // Plain text: a leading "-" for negative values, no grouping, "." as the point, exactly
    // `fractionDigits` digits after it (no point at all for 0). NaN and infinities come out as
    // "NaN", "Infinity" and "-Infinity".
    static QString format(double value, int fractionDigits);
};

} // namespace core
