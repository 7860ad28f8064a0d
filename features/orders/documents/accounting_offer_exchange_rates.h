#pragma once

#include "features/features_namespace.h"
#include "features/offers/domain/offer.h"
#include "features/orders/domain/financial_record.h"

#include <QString>

namespace features::orders {

// The dollar and euro rates an order's accounting converts with, in lira per unit, to the cent.
// The currency the offer was priced in keeps the rate frozen on the offer (or on the record when
// the offer is gone or has none); the other foreign currency uses today's settings rate.
struct AccountingOfferExchangeRates {
    double usdRate = 0.0;
    double eurRate = 0.0;

    // `settingsUsdRate` and `settingsEurRate` are the settings' current rates as stored.
    static AccountingOfferExchangeRates fromOfferAndRecord(const offers::Offer *offer, const FinancialRecord &record,
                                                           double settingsUsdRate, double settingsEurRate);
    // The same with the rates the settings store holds now.
    static AccountingOfferExchangeRates fromOfferAndRecord(const offers::Offer *offer, const FinancialRecord &record);

    // Any amount, with or without VAT, through lira. A code other than "USD" and "EUR" is lira.
    double convertExclVat(const QString &fromCode, const QString &toCode, double amount) const;

    friend bool operator==(const AccountingOfferExchangeRates &, const AccountingOfferExchangeRates &) = default;
};

} // namespace features::orders
