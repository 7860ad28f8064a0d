#pragma once

#include "core/models/bom_unit_price_parameters.h"
#include "core/models/thickness_rules.h"
#include "features/features_namespace.h"
#include "features/offers/domain/offer.h"
#include "features/offers/models/offer_detail_info_row.h"
#include "features/orders/domain/financial_record.h"
#include "features/orders/domain/order.h"
#include "features/orders/documents/accounting_offer_exchange_rates.h"

#include <QList>
#include <QString>

namespace features::orders {

// The organisation settings an order's accounting reads, taken once per rebuild so that every
// row of one view uses the same values.
struct AccountingSettingsValues {
    double usdRate = 0.0;
    double eurRate = 0.0;
    double vatRate = 0.0;
    ThicknessRules thicknessRules;
    BomUnitPriceParameters priceParams;

    static AccountingSettingsValues current();
};

// The summary rows of a financial record: offer, work order, approval date, customer.
struct FinancialRecordDisplay {
    QList<offers::OfferDetailInfoRow> rows;

    static FinancialRecordDisplay fromRecord(const FinancialRecord &record, const QString &languageCode);
};

// Every row of an order's accounting, already translated and formatted; the screen and the PDF
// show them unchanged. Built from the offer when it can still be found, else from the order and
// the financial record alone.
struct AccountingDetailDisplay {
    QList<offers::OfferDetailInfoRow> summaryRows;
    QList<offers::OfferDetailInfoRow> tankAndCostRows;
    QList<offers::OfferDetailInfoRow> pricingRows;
    QList<offers::OfferDetailInfoRow> termsRows;

    static AccountingDetailDisplay build(const QString &displayCurrencyCode, const QString &languageCode,
                                         const offers::Offer *offer, const Order &order, const FinancialRecord &record,
                                         const AccountingSettingsValues &settings);
    // With the values the settings store holds now.
    static AccountingDetailDisplay build(const QString &displayCurrencyCode, const QString &languageCode,
                                         const offers::Offer *offer, const Order &order, const FinancialRecord &record);

    // The price of one unit without VAT in the offer's currency: what the offer bills (a
    // revision's operational cost carried on it included) over its quantity, at least 1.
    static double salesPriceExclVat(const offers::Offer &offer, double vatRate);
    // "1.234,50 TL" in Turkish and German, "1,234.50 TL" otherwise.
    static QString formatMoney(const QString &currencyCode, const QString &languageCode, double amount);

private:
    static QList<offers::OfferDetailInfoRow> buildTankAndCostRows(const QString &displayCurrencyCode,
                                                                  const QString &languageCode,
                                                                  const AccountingOfferExchangeRates &rates,
                                                                  const offers::Offer *offer, const Order &order,
                                                                  const AccountingSettingsValues &settings);
    static QList<offers::OfferDetailInfoRow> buildPricingRows(const QString &displayCurrencyCode,
                                                              const QString &languageCode,
                                                              const AccountingOfferExchangeRates &rates,
                                                              const offers::Offer *offer, const FinancialRecord &record,
                                                              const AccountingSettingsValues &settings);
    static QList<offers::OfferDetailInfoRow> buildRecordPricingRows(const QString &displayCurrencyCode,
                                                                    const AccountingOfferExchangeRates &rates,
                                                                    const QString &languageCode,
                                                                    const FinancialRecord &record, double vatRate);
    static QList<offers::OfferDetailInfoRow> buildTermsRows(const QString &languageCode, const FinancialRecord &record);
};

} // namespace features::orders
