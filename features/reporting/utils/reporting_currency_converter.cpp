/*
 * Turns lira amounts into the display currency by dividing by that currency's rate, and also hands
 * out the rate itself. Both ways pass the rate through validRate, so one test decides what is
 * usable. An empty result means there is no figure to show, and the display formatter prints its
 * dash for it.
 */
#include "features/reporting/utils/reporting_currency_converter.h"

#include "features/features_namespace.h"

#include <cmath>

namespace features::reporting {

std::optional<double> ReportingCurrencyConverter::validRate(double rate)
{
    // isfinite turns away infinity as well as NaN: dividing by infinity would show a false 0.
    if (std::isfinite(rate) && rate > 0)
        return rate;
    return std::nullopt;
}

std::optional<double> ReportingCurrencyConverter::divideByRate(double amount, double rate)
{
    const std::optional<double> valid = validRate(rate);
    if (!valid)
        return std::nullopt;
    // At a rate of 40, 1000 lira become 25.
    return amount / *valid;
}

std::optional<double> ReportingCurrencyConverter::convertTryAmount(std::optional<double> amountTry,
                                                                   PriceCurrency currency, double eurRate,
                                                                   double usdRate)
{
    if (!amountTry)
        return std::nullopt;
    switch (currency) {
    // Lira needs no rate, so the amount passes through even when both rates are unusable.
    case PriceCurrency::tl: return amountTry;
    case PriceCurrency::eur: return divideByRate(*amountTry, eurRate);
    case PriceCurrency::usd: return divideByRate(*amountTry, usdRate);
    }
    return std::nullopt;
}

std::optional<double> ReportingCurrencyConverter::rateForCurrency(PriceCurrency currency, double eurRate,
                                                                  double usdRate)
{
    switch (currency) {
    case PriceCurrency::tl: return std::nullopt;
    case PriceCurrency::eur: return validRate(eurRate);
    case PriceCurrency::usd: return validRate(usdRate);
    }
    return std::nullopt;
}

} // namespace features::reporting
