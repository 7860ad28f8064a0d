/*
 * Reads the shared configurator and expresses its discount or margin in the form an offer keeps.
 * Both captures go through the inputs in the same order: a manual price first, then a typed
 * amount, then a percent. A manual price is compared with a base price worked out in lira and
 * converted through rateFor, which also serves the conversion of amounts. Nothing is kept between
 * calls, so a result holds only for the configurator and VAT rate of that moment.
 */
#include "features/offers/controllers/offer_price_adjustment_snapshot.h"
#include "features/features_namespace.h"

#include "core/stores/app_settings.h"
#include "core/utils/exchange_rate_rounding.h"
#include "features/calculator/controllers/tank_configurator_controller.h"

namespace features::offers {

namespace {

// The VAT rate is a percent: 20 gives a factor of 1.2.
double vatFactor()
{
    return 1.0 + core::AppSettings::instance().kdvRate() / 100.0;
}

} // namespace

// The rate is lira per unit of the currency, so multiplying by it leads to lira and dividing leads
// away from it.
double OfferPriceAdjustmentSnapshot::rateFor(const QString &currency)
{
    const auto &c = calculator::tankConfigController();
    if (currency == QLatin1String("USD"))
        return core::ExchangeRateRounding::round(c.displayUsdRate());
    if (currency == QLatin1String("EUR"))
        return core::ExchangeRateRounding::round(c.displayEurRate());
    return 1.0;
}

double OfferPriceAdjustmentSnapshot::basePriceInclVatDisplay()
{
    return basePriceInclVat(calculator::tankConfigController().displayCurrency());
}

double OfferPriceAdjustmentSnapshot::basePriceInclVat(const QString &currency)
{
    const auto &c = calculator::tankConfigController();
    double baseTl = c.calculatorService().finalPriceTl(c.usdRate(), c.marginPercent());
    // Excluded services come off at cost, after the margin was applied to the whole.
    if (c.isShippingExcluded())
        baseTl -= c.shippingCostTl();
    if (c.isAssemblyExcluded())
        baseTl -= c.assemblyCostTl();
    // The payment adjustment applies to what is left after the exclusions: 10000 less 1000 for
    // shipping, at 5 percent, makes 9450.
    baseTl *= 1.0 + c.paymentTypeAdjustmentPercent() / 100.0;
    const double rate = rateFor(currency);
    // A base of 0 tells the captures that there is nothing to compare with, and a manual price
    // then gives an empty pair.
    if (rate <= 0)
        return 0.0;
    return baseTl / rate * vatFactor();
}

OfferPriceAdjustmentSnapshot::Pair OfferPriceAdjustmentSnapshot::captureDiscount(const QString &offerCurrency)
{
    return captureDiscount(offerCurrency, calculator::tankConfigController().displayCurrency());
}

OfferPriceAdjustmentSnapshot::Pair OfferPriceAdjustmentSnapshot::captureMargin(const QString &offerCurrency)
{
    return captureMargin(offerCurrency, calculator::tankConfigController().displayCurrency());
}

// A manual price becomes the percent it means against the base in the currency it was typed
// in, which holds in any currency; an amount moves from that currency into the offer's.
OfferPriceAdjustmentSnapshot::Pair OfferPriceAdjustmentSnapshot::captureDiscount(const QString &offerCurrency,
                                                                                 const QString &pricedInCurrency)
{
    const auto &c = calculator::tankConfigController();
    const double manual = c.manualPriceInclVat();
    // A manual price overrides a typed amount and percent even when it yields no discount. Against
    // a base of 1000, a price of 900 is 10 percent off; 1000 or more gives an empty pair here.
    if (manual > 0) {
        const double base = basePriceInclVat(pricedInCurrency);
        if (manual < base && base > 0)
            return {0.0, (base - manual) / base * 100.0};
        return {};
    }
    if (c.discountAmountInclVat() > 0)
        return {convertInclVatAmount(pricedInCurrency, offerCurrency, c.discountAmountInclVat()), 0.0};
    return {0.0, c.discountPercent()};
}

OfferPriceAdjustmentSnapshot::Pair OfferPriceAdjustmentSnapshot::captureMargin(const QString &offerCurrency,
                                                                               const QString &pricedInCurrency)
{
    const auto &c = calculator::tankConfigController();
    const double manual = c.manualPriceInclVat();
    if (manual > 0) {
        const double base = basePriceInclVat(pricedInCurrency);
        // Mirrors captureDiscount: 1150 against a base of 1000 is a 15 percent margin, and a price
        // equal to the base is neither. The test for a positive base prevents a division by zero.
        if (manual > base && base > 0)
            return {0.0, (manual - base) / base * 100.0};
        return {};
    }
    if (c.additionalAmountInclVat() > 0)
        return {convertInclVatAmount(pricedInCurrency, offerCurrency, c.additionalAmountInclVat()), 0.0};
    return {0.0, c.additionalMarginPercent()};
}

double OfferPriceAdjustmentSnapshot::convertInclVatAmount(const QString &fromCurrency, const QString &toCurrency,
                                                          double amount)
{
    // Returning early keeps the amount exact, as multiplying and dividing by the same rate could
    // shift its last digits.
    if (amount == 0 || fromCurrency == toCurrency)
        return amount;
    // With USD at 40 and EUR at 50, 100 USD becomes 80 EUR. Without a positive target rate the
    // figure comes back unconverted.
    const double toRate = rateFor(toCurrency);
    if (toRate <= 0)
        return amount;
    // Out of VAT, into lira, into the target currency and back into VAT: the VAT steps cancel,
    // and leaving them out keeps round figures round.
    return amount * rateFor(fromCurrency) / toRate;
}

} // namespace features::offers
