#pragma once

#include <QString>

namespace core {

// Prices on bill-of-materials rows and card footers: always Turkish notation, whatever the
// language of the user.
class CurrencyFormatter {
public:
    // Two decimals, thousands grouped with ".", "," before the decimals; no currency sign (the
    // caller appends it).
    static QString format(double value);
};

} // namespace core
