#pragma once

namespace core {

// Money is kept in cents of its currency: lira, dollars and euros, the currencies offers are
// made in, all have hundredths. Offers and documents round through this one helper so that a
// stored figure, the figure printed from it and the sums made of printed figures agree.
class MoneyRounding {
public:
    // `amount` rounded to cents exactly as documents print it (FixedPointText: halves away from
    // zero, from the exact binary value), so rounding first and printing afterwards shows what
    // printing the unrounded amount showed. NaN and infinities come back unchanged; callers that
    // store money refuse them.
    static double toCents(double amount);
};

} // namespace core
