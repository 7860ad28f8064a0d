#pragma once

#include "core/models/price_currency.h"
#include "features/features_namespace.h"

#include <optional>

namespace features::reporting {

// Report amounts are lira without VAT; dollars and euros exist only on screen, by dividing by
// the rate the settings hold. A rate that is zero, negative or not a number gives no amount:
// showing a lira figure as if it were dollars would be worse than showing nothing.
class ReportingCurrencyConverter {
public:
    static std::optional<double> convertTryAmount(std::optional<double> amountTry, PriceCurrency currency,
                                                  double eurRate, double usdRate);
    // The rate behind the display currency: none for lira and for an unusable rate.
    static std::optional<double> rateForCurrency(PriceCurrency currency, double eurRate, double usdRate);

private:
    static std::optional<double> validRate(double rate);
    static std::optional<double> divideByRate(double amount, double rate);
};

} // namespace features::reporting
