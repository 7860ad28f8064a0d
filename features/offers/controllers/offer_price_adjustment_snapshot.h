#pragma once

#include "features/features_namespace.h"

#include <QString>

namespace features::offers {

// The discount or margin that the configurator's price contains, as an offer keeps it: an
// amount incl. VAT in the offer's currency, or a percent. At most one of the two is non-zero. A
// manual price is kept as the percent it means against the base price. Reads the configurator.
class OfferPriceAdjustmentSnapshot {
public:
    struct Pair {
        double amountInclVat = 0.0;
        double percent = 0.0;
        friend bool operator==(const Pair &, const Pair &) = default;
    };

    // `pricedInCurrency` is the currency the configurator's manual price and amounts were typed
    // in: the display currency when the price adjustment page handed them over. The create-offer
    // form may switch the display currency afterwards, so neither the offer's currency nor the
    // display currency at save time need be it. Without it, the configurator's display currency.
    static Pair captureDiscount(const QString &offerCurrency, const QString &pricedInCurrency);
    static Pair captureMargin(const QString &offerCurrency, const QString &pricedInCurrency);
    static Pair captureDiscount(const QString &offerCurrency);
    static Pair captureMargin(const QString &offerCurrency);
    // An incl.-VAT amount moved between currencies at the configurator's rounded rates.
    static double convertInclVatAmount(const QString &fromCurrency, const QString &toCurrency, double amount);

    // The configurator's base price incl. VAT in its display currency (tier margin, excluded
    // services off at cost, payment adjustment), against which a manual price is read.
    static double basePriceInclVatDisplay();
    // The same in `currency`.
    static double basePriceInclVat(const QString &currency);
    // 1 for lira and any unknown code, else the configurator's rounded rate of the currency.
    static double rateFor(const QString &currency);
};

} // namespace features::offers
