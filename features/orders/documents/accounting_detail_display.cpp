/*
 * Turns an order, its financial record and, when there is one, the offer into four lists of
 * translated label and value rows. The build settles one pair of exchange rates first and hands
 * it, with one set of settings, to the parts that show money, so their amounts agree. A null offer
 * switches the source: the tank is read from the order, the prices come from the record, and the
 * cost rows are left out. Amounts stay plain numbers through unit division, VAT removal and
 * conversion, and become text only as the last step.
 */
#include "features/orders/documents/accounting_detail_display.h"
#include "features/features_namespace.h"

#include "core/localization/label_translation.h"
#include "core/stores/app_settings.h"
#include "core/utils/locale_number_helper.h"
#include "features/calculator/domain/bom_calculator_service.h"
#include "features/calculator/utils/total_sheet_weight_display.h"
#include "features/offers/utils/offer_discount_display.h"
#include "features/offers/utils/offer_margin_display.h"
#include "features/offers/domain/offer_material_type.h"
#include "features/offers/domain/revision_offer_pricing.h"
#include "features/orders/domain/rules/accounting_bom_cost_breakdown.h"
#include "features/orders/detail/order_detail_display.h"
#include "features/orders/documents/order_tank_dimensions.h"
#include "core/utils/firm_time.h"

namespace features::orders {

using offers::OfferDetailInfoRow;

namespace {

// The currency of the cost breakdown. The conversion has no case for this code: it counts as lira
// because it is neither "USD" nor "EUR".
const QString kLira = QStringLiteral("TL");

// Translates the key into the row's label and takes the value as finished text, so callers format
// or translate it first. Only the emphasis varies here; the last two fields keep neutral values.
OfferDetailInfoRow row(const char *key, const QString &languageCode, const QString &value, bool emphasized = false)
{
    return OfferDetailInfoRow{LabelTranslation::translate(QString::fromLatin1(key), languageCode), value, emphasized,
                              false, std::nullopt};
}

} // namespace

AccountingSettingsValues AccountingSettingsValues::current()
{
    const auto &settings = core::AppSettings::instance();
    // The initialisers follow the struct's field order, so a field added or moved there must be
    // matched here. The rates are plain numbers next to each other, and a swap would still
    // compile. The VAT rate is a percentage, 20 for 20 %, as buildPricingRows divides it by 100.
    return AccountingSettingsValues{settings.usdRate(), settings.eurRate(), settings.kdvRate(), settings.thicknessRules(),
                                    settings.priceParams()};
}

FinancialRecordDisplay FinancialRecordDisplay::fromRecord(const FinancialRecord &record, const QString &languageCode)
{
    FinancialRecordDisplay display;
    // Reads nothing but the record, so these rows are the same with or without the offer. The
    // approval time is turned into a date by FirmTime before it is formatted, and the rows appear
    // in the order they are appended.
    display.rows << row("order_financial_source_offer", languageCode, record.sourceOfferNumber)
                 << row("order_detail_work_order_number", languageCode, QString::number(record.workOrderNumber))
                 << row("order_financial_approved_at", languageCode,
                        OrderDetailDisplay::formatDate(core::FirmTime::dateOf(record.approvedAt), languageCode))
                 << row("create_offer_customer_title", languageCode, record.customerTitle);
    return display;
}

QString AccountingDetailDisplay::formatMoney(const QString &currencyCode, const QString &languageCode, double amount)
{
    // The code is only a suffix and nothing is converted here: the amount must already be in that
    // currency. Two decimals are requested whatever the currency.
    return LocaleNumberHelper::format(languageCode, amount, 2) + QLatin1Char(' ') + currencyCode;
}

double AccountingDetailDisplay::salesPriceExclVat(const offers::Offer &offer, double vatRate)
{
    // A quantity of zero or less counts as one, which keeps the division defined. A billed 30,000
    // over 3 units gives 10,000 each; with quantity 0 it stays 30,000.
    const double units = offer.quantity > 0 ? double(offer.quantity) : 1.0;
    return offers::RevisionOfferPricing::billablePriceExclVat(offer, vatRate) / units;
}

AccountingDetailDisplay AccountingDetailDisplay::build(const QString &displayCurrencyCode, const QString &languageCode,
                                                       const offers::Offer *offer, const Order &order,
                                                       const FinancialRecord &record,
                                                       const AccountingSettingsValues &settings)
{
    // Worked out once, before the rows. The tank rows and the pricing rows must convert with the
    // same pair, or the sales price and a discount on one page would follow different rates.
    const AccountingOfferExchangeRates rates =
        AccountingOfferExchangeRates::fromOfferAndRecord(offer, record, settings.usdRate, settings.eurRate);
    AccountingDetailDisplay display;
    display.summaryRows = FinancialRecordDisplay::fromRecord(record, languageCode).rows;
    display.tankAndCostRows = buildTankAndCostRows(displayCurrencyCode, languageCode, rates, offer, order, settings);
    display.pricingRows = buildPricingRows(displayCurrencyCode, languageCode, rates, offer, record, settings);
    display.termsRows = buildTermsRows(languageCode, record);
    return display;
}

AccountingDetailDisplay AccountingDetailDisplay::build(const QString &displayCurrencyCode, const QString &languageCode,
                                                       const offers::Offer *offer, const Order &order,
                                                       const FinancialRecord &record)
{
    // The settings are read once here and passed down as a value, so the overload above never goes
    // to the store itself.
    return build(displayCurrencyCode, languageCode, offer, order, record, AccountingSettingsValues::current());
}

QList<OfferDetailInfoRow> AccountingDetailDisplay::buildTankAndCostRows(const QString &displayCurrencyCode,
                                                                       const QString &languageCode,
                                                                       const AccountingOfferExchangeRates &rates,
                                                                       const offers::Offer *offer, const Order &order,
                                                                       const AccountingSettingsValues &settings)
{
    // From here on each tank value is chosen by the same test, the offer first and the order only
    // without one. Size, modules, tank parameters, thickness snapshot and material must keep to
    // one source, or the rows would describe a mixture of two tanks.
    const double volume = offer ? offer->volume : order.volume;
    const std::optional<QString> size =
        offer ? offer->formatTankSizeM(languageCode) : OrderTankDimensionsDisplay::formatTankSizeM(order, languageCode);
    const bool hasModules = offer ? offer->hasModuleConfiguration : order.hasModuleConfiguration;

    QList<OfferDetailInfoRow> rows;
    rows << row("tank_volume", languageCode, LocaleNumberHelper::format(languageCode, volume, 2) + QStringLiteral(" m³"));
    // A tank without a formatted size gets no dimensions row, rather than an empty one.
    if (size)
        rows << row("offer_detail_dimensions", languageCode, *size);
    if (hasModules) {
        const QString configuration = offer ? offer->formatModuleConfiguration(languageCode)
                                            : OrderTankDimensionsDisplay::formatModuleConfiguration(order, languageCode);
        rows << row("offer_detail_module_config", languageCode, configuration);
        // Counts and weights only: the unit prices do not matter here.
        const calculator::BomCalculatorService tank(
            offer ? offer->toTankParameters() : OrderTankDimensions::toTankParameters(order), settings.thicknessRules,
            std::nullopt, offer ? offer->thicknessSnapshot : order.thicknessSnapshot);
        // The calculator behind this count and the weight below was given the thickness snapshot
        // of the same source as the tank parameters. The count is shown without decimals.
        rows << row("order_accounting_total_module_count", languageCode,
                    LocaleNumberHelper::format(languageCode, tank.wallModuleCount(), 0));
        rows << row("offer_detail_material", languageCode,
                    offer ? offers::offerListMaterialLabel(*offer)
                          : offers::listMaterialTypeLabel(order.isStainless, order.material));
        rows << row("order_accounting_sheet_weight", languageCode,
                    calculator::TotalSheetWeightDisplay::format(languageCode, tank.totalSheetWeightKg())
                        + QStringLiteral(" kg"));
    } else {
        // Without a module configuration the calculator is not run, so the module count and sheet
        // weight rows are missing and a fixed text stands in for the configuration. The material
        // does not depend on modules and is shown in both branches.
        rows << row("offer_detail_module_config", languageCode,
                    LabelTranslation::translate(QStringLiteral("offer_order_legacy_configuration"), languageCode));
        rows << row("offer_detail_material", languageCode,
                    offer ? offers::offerListMaterialLabel(*offer)
                          : offers::listMaterialTypeLabel(order.isStainless, order.material));
    }
    // The cost breakdown and the sales price are computed from the offer, so without one the list
    // ends after the tank rows. The prices then come from the record, through
    // buildRecordPricingRows.
    if (!offer)
        return rows;

    // The breakdown takes the dollar rate of the settings, while its results are converted for
    // display with `rates`, whose dollar rate can be the one stored with the offer or record. The
    // two arguments are therefore not interchangeable.
    const AccountingBomCostBreakdown costs =
        AccountingBomCostBreakdown::fromOffer(*offer, settings.thicknessRules, settings.priceParams, settings.usdRate);
    // Takes lira, converts, then formats: 80,000 lira shown in euros at a rate of 40 become
    // 2,000.00 EUR. Amounts in the offer's own currency must not go through it, as they would be
    // divided by a rate they were never multiplied with.
    const auto money = [&](double lira) {
        return formatMoney(displayCurrencyCode, languageCode, rates.convertExclVat(kLira, displayCurrencyCode, lira));
    };
    // Shipping is shown apart: the cost total is what making and mounting the tank cost.
    const double costTotal = costs.material + costs.productionLabor + costs.assemblyLabor + costs.assemblyPremium;
    // The cost total is summed in lira and converted once, so it can differ in the last decimal
    // from the sum of the rounded rows above it. The sales price, unlike the costs, starts in the
    // offer's currency and is converted from there. It and the cost total are the emphasized rows.
    rows << row("order_accounting_bom_cost", languageCode, money(costs.material))
         << row("order_accounting_production_labor_cost", languageCode, money(costs.productionLabor))
         << row("order_accounting_assembly_labor_cost", languageCode, money(costs.assemblyLabor))
         << row("order_accounting_assembly_premium_cost", languageCode, money(costs.assemblyPremium))
         << row("order_accounting_cost_total", languageCode, money(costTotal), true)
         << row("order_accounting_shipping_cost", languageCode, money(costs.shipping))
         << row("order_accounting_sales_price_excl_vat", languageCode,
                formatMoney(displayCurrencyCode, languageCode,
                            rates.convertExclVat(offer->currency, displayCurrencyCode,
                                                 salesPriceExclVat(*offer, settings.vatRate))),
                true);
    return rows;
}

QList<OfferDetailInfoRow> AccountingDetailDisplay::buildPricingRows(const QString &displayCurrencyCode,
                                                                   const QString &languageCode,
                                                                   const AccountingOfferExchangeRates &rates,
                                                                   const offers::Offer *offer,
                                                                   const FinancialRecord &record,
                                                                   const AccountingSettingsValues &settings)
{
    // With an offer this list holds only its discount and margin, since the sales price already
    // stands among the cost rows. Without one, the record's own prices fill it.
    if (!offer)
        return buildRecordPricingRows(displayCurrencyCode, rates, languageCode, record, settings.vatRate);
    // The divisor that takes VAT out of an amount: at 20 % it is 1.2, so 1,200 becomes 1,000. For
    // a VAT-free record it is 1.0 and amounts pass unchanged. Whether VAT applies is read from the
    // record, even though the amounts are the offer's.
    const double vatFactor = record.isVatFree ? 1.0 : 1.0 + settings.vatRate / 100.0;
    const auto amountExclVat = [&](double amountInclVat) {
        return formatMoney(displayCurrencyCode, languageCode,
                           rates.convertExclVat(offer->currency, displayCurrencyCode, amountInclVat / vatFactor));
    };
    QList<OfferDetailInfoRow> rows;
    // A percentage takes precedence over an amount. With 5 % set, the text comes from
    // OfferDiscountDisplay even if an amount is also present; with 0 % and 1,200 including VAT at
    // 20 %, the row shows 1,000 converted to the display currency. With neither there is no row,
    // so the list can end up empty.
    if (offer->discountPercent > 0 || offer->discountAmountInclVat > 0)
        rows << row("offer_detail_discount", languageCode,
                    offer->discountPercent > 0 ? offers::OfferDiscountDisplay::detailValue(*offer, languageCode)
                                               : amountExclVat(offer->discountAmountInclVat));
    // The same choice as for the discount: percentage first, then the amount without VAT, else no
    // row.
    if (offer->additionalMarginPercent > 0 || offer->additionalAmountInclVat > 0)
        rows << row("offer_detail_margin", languageCode,
                    offer->additionalMarginPercent > 0 ? offers::OfferMarginDisplay::detailValue(*offer, languageCode)
                                                       : amountExclVat(offer->additionalAmountInclVat));
    return rows;
}

QList<OfferDetailInfoRow> AccountingDetailDisplay::buildRecordPricingRows(const QString &displayCurrencyCode,
                                                                         const AccountingOfferExchangeRates &rates,
                                                                         const QString &languageCode,
                                                                         const FinancialRecord &record, double vatRate)
{
    // The record's prices are in the record's currency, so the conversion starts there. One rate
    // is applied to the net and the gross price, which keeps their ratio.
    const auto amount = [&](double value) {
        return formatMoney(displayCurrencyCode, languageCode,
                           rates.convertExclVat(record.currency, displayCurrencyCode, value));
    };
    QList<OfferDetailInfoRow> rows;
    // A VAT-free sale has a single price, so one emphasized row replaces the net and gross pair
    // and the method ends here.
    if (record.isVatFree) {
        rows << row("create_offer_vat_free", languageCode, amount(record.priceExclVat), true);
        return rows;
    }
    rows << row("excl_vat", languageCode, amount(record.priceExclVat));
    // Built by hand because this label holds a {rate} placeholder, which row() would leave in the
    // text. The rate is written without decimals, so 20 fills in as "20". It serves the label
    // only: both prices are the stored ones, and neither is calculated from it.
    rows << OfferDetailInfoRow{LabelTranslation::translate(QStringLiteral("incl_vat"), languageCode)
                                   .replace(QStringLiteral("{rate}"), LocaleNumberHelper::format(languageCode, vatRate, 0)),
                               amount(record.priceInclVat), true, false, std::nullopt};
    return rows;
}

QList<OfferDetailInfoRow> AccountingDetailDisplay::buildTermsRows(const QString &languageCode,
                                                                 const FinancialRecord &record)
{
    // Translates values, not row labels: row() translates its key but shows its value as it is.
    const auto label = [&languageCode](const char *key) {
        return LabelTranslation::translate(QString::fromLatin1(key), languageCode);
    };
    QList<OfferDetailInfoRow> rows;
    // The payment type is shown as the record holds it, without translation. The two flags mean
    // "excluded", so false gives the included text. All three come from the record and do not
    // change when the offer is gone.
    rows << row("create_offer_payment_type_label", languageCode, record.paymentType)
         << row("offer_detail_shipping", languageCode,
                label(record.isShippingExcluded ? "shipping_excluded" : "offer_detail_included"))
         << row("offer_detail_assembly", languageCode,
                label(record.isAssemblyExcluded ? "assembly_excluded" : "offer_detail_included"));
    return rows;
}

} // namespace features::orders
