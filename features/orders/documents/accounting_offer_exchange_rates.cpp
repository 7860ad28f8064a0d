/*
 * Settles on one dollar and one euro rate, then converts amounts with lira as the common middle
 * step. The choice is made once when the value is created; converting only reads the two fields.
 */
#include "features/orders/documents/accounting_offer_exchange_rates.h"
#include "features/features_namespace.h"

#include "core/stores/app_settings.h"
#include "core/utils/exchange_rate_rounding.h"

namespace features::orders {

namespace {

const QString kUsd = QStringLiteral("USD");
const QString kEur = QStringLiteral("EUR");

} // namespace

AccountingOfferExchangeRates AccountingOfferExchangeRates::fromOfferAndRecord(const offers::Offer *offer,
                                                                              const FinancialRecord &record,
                                                                              double settingsUsdRate,
                                                                              double settingsEurRate)
{
    const QString currency = offer ? offer->currency : record.currency;
    // Chosen apart from the currency: an offer without a rate keeps its own currency but borrows
    // the record's rate.
    const std::optional<double> stored = offer && offer->exchangeRate ? offer->exchangeRate : record.exchangeRate;
    AccountingOfferExchangeRates rates;
    // A dollar offer stored at 32.50, with settings of 40 and 44, gives 32.50 and 44. Rounding
    // comes after the choice, so stored and current rates are treated alike.
    rates.usdRate = core::ExchangeRateRounding::round(currency == kUsd && stored ? *stored : settingsUsdRate);
    rates.eurRate = core::ExchangeRateRounding::round(currency == kEur && stored ? *stored : settingsEurRate);
    return rates;
}

AccountingOfferExchangeRates AccountingOfferExchangeRates::fromOfferAndRecord(const offers::Offer *offer,
                                                                              const FinancialRecord &record)
{
    const auto &settings = core::AppSettings::instance();
    return fromOfferAndRecord(offer, record, settings.usdRate(), settings.eurRate());
}

double AccountingOfferExchangeRates::convertExclVat(const QString &fromCode, const QString &toCode, double amount) const
{
    // Returning early keeps the amount exact, with no multiplication and division by the same
    // rate.
    if (fromCode == toCode)
        return amount;
    double lira = amount;
    if (fromCode == kUsd)
        lira = amount * usdRate;
    else if (fromCode == kEur)
        lira = amount * eurRate;
    // 100 EUR at 44 are 4,400 lira, and at 40 that is 110 USD. The target's rate is a divisor
    // here, so it must not be zero.
    if (toCode == kUsd)
        return lira / usdRate;
    if (toCode == kEur)
        return lira / eurRate;
    return lira;
}

} // namespace features::orders
