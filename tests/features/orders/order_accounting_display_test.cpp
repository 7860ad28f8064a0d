/*
 * Checks the amounts and rows that the accounting detail display builds from an order, its
 * financial record, the settings and, if there is one, the offer. The helpers usdRecord, usdOffer
 * and settingsValues supply a matching base case, and the tests change single fields of a copy
 * before calling build. Expected rows are found or compared by translated label, so the language
 * passed to build has to match the one used for the expectation. The fixture resets the
 * application settings and sets the current language around each test, because both are shared by
 * the whole process. Exchange rates are tested first on their own, then through the formatted rows
 * that depend on them.
 */
#include "core/localization/label_translation.h"
#include "core/stores/app_settings.h"
#include "features/calculator/domain/bom_calculator_service.h"
#include "features/offers/domain/offer.h"
#include "features/orders/domain/rules/accounting_bom_cost_breakdown.h"
#include "features/orders/documents/accounting_detail_display.h"
#include "features/orders/documents/accounting_offer_exchange_rates.h"
#include "tests/features/orders/order_fixtures.h"

#include <gtest/gtest.h>

namespace orderstest {
namespace {

using namespace orderfixtures;
using features::offers::Offer;
using features::offers::OfferDetailInfoRow;

// The language is fixed to English here, so the result does not depend on the current language.
// Displays compared with these labels must therefore be built with "en".
QString tr(const char *key)
{
    return LabelTranslation::translate(QString::fromLatin1(key), QStringLiteral("en"));
}

FinancialRecord usdRecord()
{
    FinancialRecord record;
    record.id = QStringLiteral("order-1");
    record.orderId = QStringLiteral("order-1");
    record.workOrderNumber = 3012;
    record.sourceOfferNumber = QStringLiteral("18CC251F400");
    record.customerTitle = QStringLiteral("ABC Depo");
    record.currency = QStringLiteral("USD");
    record.priceExclVat = 1000;
    record.priceInclVat = 1200;
    record.paymentType = QStringLiteral("Cash");
    record.exchangeRate = 38.4567;
    record.approvedAt = at();
    return record;
}

// The offer covers two tanks, so its 2000 USD are 1000 USD a tank, the same as the record's unit
// price. Currency and rate also equal the record's; a test that needs to tell the two sources
// apart has to change one of them.
Offer usdOffer()
{
    Offer offer;
    offer.id = QStringLiteral("offer-1");
    offer.currency = QStringLiteral("USD");
    offer.exchangeRate = 38.4567;
    offer.priceExclVat = 2000;
    offer.priceInclVat = 2400;
    offer.quantity = 2;
    offer.aFull = 3;
    offer.bFull = 2;
    offer.hFull = 2;
    offer.volume = 12.5;
    offer.material = QStringLiteral("Galvaniz Sac");
    return offer;
}

// Settings of the accounting: a dollar at 46, a euro at 53.456 (kept as 53.46), VAT 20 %.
AccountingSettingsValues settingsValues()
{
    // Only the two rates and the VAT are replaced below. The thickness rules and price parameters
    // stay as current() delivers them, which is why the cost test computes its expected amounts
    // from them instead of writing numbers down.
    AccountingSettingsValues values = AccountingSettingsValues::current();
    values.usdRate = 46;
    values.eurRate = 53.456;
    values.vatRate = 20;
    return values;
}

// Returns the first row with the English label of the key, or null if there is none. The pointer
// refers into the list passed in, so the display that owns the rows must stay alive and unchanged
// while the result is used; calling this on a temporary display would leave it dangling.
const OfferDetailInfoRow *findRow(const QList<OfferDetailInfoRow> &rows, const char *key)
{
    for (const OfferDetailInfoRow &row : rows) {
        if (row.label == tr(key))
            return &row;
    }
    return nullptr;
}

// Keeps the order of the rows, so a comparison with the result fails on a missing, an additional
// and a misplaced row alike.
QStringList labelsOf(const QList<OfferDetailInfoRow> &rows)
{
    QStringList labels;
    for (const OfferDetailInfoRow &row : rows)
        labels << row.label;
    return labels;
}

class OrderAccountingDisplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        core::AppSettings::resetInstanceForTesting();
        // The language must be read before it is overwritten on the next line, or TearDown would
        // put back "en" instead of what was set before the test.
        previousLanguage_ = LabelTranslation::currentLanguage();
        LabelTranslation::setCurrentLanguage(QStringLiteral("en"));
    }
    void TearDown() override
    {
        // Without this, tests that run later in the same process would inherit English.
        LabelTranslation::setCurrentLanguage(previousLanguage_);
        core::AppSettings::resetInstanceForTesting();
    }

private:
    QString previousLanguage_;
};

TEST_F(OrderAccountingDisplayTest, TheOfferCurrencyKeepsItsFrozenRateAndTheOtherTakesTodaysSettings)
{
    struct Case {
        const char *name;
        QString offerCurrency; // empty: the offer is gone
        std::optional<double> offerRate;
        QString recordCurrency;
        std::optional<double> recordRate;
        // Expected lira for one dollar, and below it for one euro, both rounded to two decimals.
        double usd;
        double eur;
    };
    // The offer's rate comes first, then the record's, then the settings, and a frozen rate counts
    // only for the currency it was agreed in. In the lira record the 38.4567 is therefore ignored
    // and the dollar takes the settings' 46. In the euro case the record's 40.123 becomes 40.12
    // for the euro, while the dollar still comes from the settings.
    const Case cases[] = {
        {"usd record without offer", {}, {}, "USD", 38.4567, 38.46, 53.46},
        {"lira record", {}, {}, "TL", 38.4567, 46, 53.46},
        {"euro offer without a rate falls back to the record", "EUR", {}, "EUR", 40.123, 46, 40.12},
        {"offer rate wins over the record", "USD", 39.5, "USD", 38.0, 39.5, 53.46},
        {"usd record without any rate", {}, {}, "USD", {}, 46, 53.46},
    };
    for (const Case &c : cases) {
        // Both objects are built anew for each case, so no currency or rate carries over from the
        // previous one.
        FinancialRecord record = usdRecord();
        record.currency = c.recordCurrency;
        record.exchangeRate = c.recordRate;
        Offer offer = usdOffer();
        offer.currency = c.offerCurrency;
        offer.exchangeRate = c.offerRate;
        // An empty offer currency selects the null pointer, and the altered offer is then not
        // passed at all. The settings' rates are given unrounded: 46.004 has to come out as 46 and
        // 53.456 as 53.46.
        const AccountingOfferExchangeRates rates = AccountingOfferExchangeRates::fromOfferAndRecord(
            c.offerCurrency.isEmpty() ? nullptr : &offer, record, 46.004, 53.456);
        EXPECT_DOUBLE_EQ(rates.usdRate, c.usd) << c.name;
        EXPECT_DOUBLE_EQ(rates.eurRate, c.eur) << c.name;
    }

    // Conversion goes through lira: multiply by the rate of the source, then divide by the rate of
    // the target. 100 USD are 3846 TL and, divided by 53.46, about 71.94 EUR.
    const AccountingOfferExchangeRates rates{38.46, 53.46};
    EXPECT_DOUBLE_EQ(rates.convertExclVat(QStringLiteral("USD"), QStringLiteral("USD"), 100), 100);
    EXPECT_DOUBLE_EQ(rates.convertExclVat(QStringLiteral("USD"), QStringLiteral("TL"), 100), 3846);
    EXPECT_DOUBLE_EQ(rates.convertExclVat(QStringLiteral("USD"), QStringLiteral("EUR"), 100), 3846 / 53.46);
    // 10 EUR are 534.6 TL, which divided by 38.46 gives about 13.90 USD.
    EXPECT_DOUBLE_EQ(rates.convertExclVat(QStringLiteral("EUR"), QStringLiteral("USD"), 10), 534.6 / 38.46);
    EXPECT_DOUBLE_EQ(rates.convertExclVat(QStringLiteral("TL"), QStringLiteral("USD"), 3846), 100);
    // An unknown code is lira.
    EXPECT_DOUBLE_EQ(rates.convertExclVat(QStringLiteral("GBP"), QStringLiteral("TL"), 70), 70);
}

TEST_F(OrderAccountingDisplayTest, TheUnitSalesPriceIsShownInEveryDisplayCurrency)
{
    // 2000 USD for two tanks: 1000 USD a tank at the offer's 38.46 and the settings' euro 53.46.
    struct Case {
        const char *display;
        qint64 quantity;
        const char *value;
    };
    const Case cases[] = {
        {"USD", 2, "1,000.00 USD"},
        {"TL", 2, "38,460.00 TL"},
        {"EUR", 2, "719.42 EUR"}, // 38460 / 53.46 = 719.416...
        {"USD", 0, "2,000.00 USD"}, // no quantity: the whole price is one unit's
    };
    for (const Case &c : cases) {
        Offer offer = usdOffer();
        // The quantity divides the offer's whole price, so zero needs its own path: the 2000 USD
        // are then shown undivided.
        offer.quantity = c.quantity;
        const AccountingDetailDisplay display = AccountingDetailDisplay::build(
            QString::fromLatin1(c.display), QStringLiteral("en"), &offer, plainOrder(), usdRecord(), settingsValues());
        const OfferDetailInfoRow *price = findRow(display.tankAndCostRows, "order_accounting_sales_price_excl_vat");
        // ASSERT leaves the test at once when the row is missing; an EXPECT would go on and
        // dereference the null pointer below.
        ASSERT_NE(price, nullptr) << c.display;
        EXPECT_EQ(price->value, QString::fromLatin1(c.value)) << c.display << " x" << c.quantity;
        EXPECT_TRUE(price->emphasized);
    }
}

TEST_F(OrderAccountingDisplayTest, TheCostTotalLeavesShippingOutAndTheFivePartsMakeTheBillsTotal)
{
    const Offer offer = usdOffer();
    const AccountingSettingsValues values = settingsValues();
    const AccountingBomCostBreakdown costs =
        AccountingBomCostBreakdown::fromOffer(offer, values.thicknessRules, values.priceParams, values.usdRate);
    // The reference total is computed directly by the calculator from the same tank parameters,
    // rules, prices and dollar rate as the breakdown. If one of these inputs differed, the sums
    // could not be compared.
    const double total = calculator::BomCalculatorService(offer.toTankParameters(), values.thicknessRules,
                                                          values.priceParams, offer.thicknessSnapshot)
                             .totalCostTl(values.usdRate);
    // The five parts are added in another way than the calculator's total, so floating-point
    // rounding may differ in the last digits. A tolerance is needed instead of equality.
    EXPECT_NEAR(costs.material + costs.productionLabor + costs.assemblyLabor + costs.assemblyPremium + costs.shipping,
                total, 1e-6);
    // Shipping must be above zero for the check of the cost total below to mean anything: with
    // zero, a total that wrongly included shipping would look the same.
    EXPECT_GT(costs.shipping, 0);
    EXPECT_GT(costs.assemblyLabor, 0);

    const AccountingDetailDisplay display =
        AccountingDetailDisplay::build(QStringLiteral("TL"), QStringLiteral("en"), &offer, plainOrder(), usdRecord(), values);
    // Expected amounts run through the display's own formatter, so these checks compare amounts
    // and leave the layout of the text to the tests with literal strings.
    const auto money = [](double lira) { return AccountingDetailDisplay::formatMoney(QStringLiteral("TL"), QStringLiteral("en"), lira); };
    EXPECT_EQ(findRow(display.tankAndCostRows, "order_accounting_cost_total")->value,
              money(costs.material + costs.productionLabor + costs.assemblyLabor + costs.assemblyPremium));
    EXPECT_TRUE(findRow(display.tankAndCostRows, "order_accounting_cost_total")->emphasized);
    EXPECT_EQ(findRow(display.tankAndCostRows, "order_accounting_shipping_cost")->value, money(costs.shipping));
    EXPECT_EQ(findRow(display.tankAndCostRows, "order_accounting_bom_cost")->value, money(costs.material));
    // Lira costs in dollars: divided by the offer's frozen rate.
    const AccountingDetailDisplay inUsd =
        AccountingDetailDisplay::build(QStringLiteral("USD"), QStringLiteral("en"), &offer, plainOrder(), usdRecord(), values);
    // 38.46 is the offer's 38.4567 after rounding. Neither the raw rate nor the settings' 46 may
    // be used here, although the costs themselves were calculated with 46.
    EXPECT_EQ(findRow(inUsd.tankAndCostRows, "order_accounting_shipping_cost")->value,
              AccountingDetailDisplay::formatMoney(QStringLiteral("USD"), QStringLiteral("en"), costs.shipping / 38.46));

    // Lines count by their translated names; without a transport line there is no shipping.
    const auto item = [](const char *key, double total) {
        // The name is translated without a language argument, unlike in tr, because the sum has to
        // recognise lines by the name they carry in the current language.
        return calculator::BomItem{LabelTranslation::translate(QString::fromLatin1(key)), 0, 1, 0, total, total};
    };
    const QList<calculator::BomItem> items{item("bom_item_uretim_isciligi", 100), item("bom_item_montaj_isciligi", 40),
                                           item("bom_item_taban_saci", 999)};
    // None of the three lines carries one of these names, so the sum is 0 and not an error.
    EXPECT_EQ(AccountingBomCostBreakdown::sumItemsByTranslationKeys(
                  items, {QStringLiteral("bom_item_nakliye"), QStringLiteral("bom_item_transport"),
                          QStringLiteral("bom_item_transport_base")}),
              0);
    // Several keys may stand for one kind of cost. Only the line of 100 matches; the 40 and the
    // 999 stay out, and a key without a translation adds nothing.
    EXPECT_EQ(AccountingBomCostBreakdown::sumItemsByTranslationKeys(
                  items, {QStringLiteral("bom_item_uretim_isciligi"), QStringLiteral("bom_item_labor"),
                          QStringLiteral("no_such_key")}),
              100);
}

TEST_F(OrderAccountingDisplayTest, RowsOfAModularOfferAndOfALegacyOrderWithoutItsOffer)
{
    const Offer offer = usdOffer();
    const AccountingDetailDisplay withOffer =
        AccountingDetailDisplay::build(QStringLiteral("USD"), QStringLiteral("en"), &offer, plainOrder(), usdRecord(),
                                       settingsValues());
    // The complete list is compared, so a new row in the display has to be entered here at its
    // exact position.
    EXPECT_EQ(labelsOf(withOffer.tankAndCostRows),
              (QStringList{tr("tank_volume"), tr("offer_detail_dimensions"), tr("offer_detail_module_config"),
                           tr("order_accounting_total_module_count"), tr("offer_detail_material"),
                           tr("order_accounting_sheet_weight"), tr("order_accounting_bom_cost"),
                           tr("order_accounting_production_labor_cost"), tr("order_accounting_assembly_labor_cost"),
                           tr("order_accounting_assembly_premium_cost"), tr("order_accounting_cost_total"),
                           tr("order_accounting_shipping_cost"), tr("order_accounting_sales_price_excl_vat")}));
    EXPECT_EQ(withOffer.tankAndCostRows.at(0).value, QStringLiteral("12.50 m³"));
    // Only the unit is checked, since the weight itself follows from the calculation and not from
    // a fixed value of the offer.
    EXPECT_TRUE(withOffer.tankAndCostRows.at(5).value.endsWith(QStringLiteral(" kg")));
    EXPECT_TRUE(withOffer.pricingRows.isEmpty()) << "no discount and no margin: nothing to show";
    EXPECT_EQ(labelsOf(withOffer.summaryRows),
              (QStringList{tr("order_financial_source_offer"), tr("order_detail_work_order_number"),
                           tr("order_financial_approved_at"), tr("create_offer_customer_title")}));
    EXPECT_EQ(withOffer.summaryRows.at(1).value, QStringLiteral("3012"));
    EXPECT_EQ(withOffer.termsRows.at(0).value, QStringLiteral("Cash"));
    // The record does not exclude shipping, so the second terms row reads as included; the legacy
    // case below sets the flag and gets the other text.
    EXPECT_EQ(withOffer.termsRows.at(1).value, tr("offer_detail_included"));

    // A legacy order has no modules, only lengths in metres. Flag and counts are both cleared so
    // that nothing points to a module configuration, and 3 × 2 × 2 m agrees with the volume of 12.
    Order legacy = plainOrder();
    legacy.hasModuleConfiguration = false;
    legacy.aFull = legacy.bFull = legacy.hFull = 0;
    legacy.legacyLengthM = 3;
    legacy.legacyWidthM = 2;
    legacy.legacyHeightM = 2;
    legacy.volume = 12;
    FinancialRecord record = usdRecord();
    record.isShippingExcluded = true;
    const AccountingDetailDisplay alone =
        AccountingDetailDisplay::build(QStringLiteral("USD"), QStringLiteral("en"), nullptr, legacy, record, settingsValues());
    // Without an offer there is nothing to calculate costs from: sheet weight, cost rows, module
    // count and sales price are left out instead of being shown as zero.
    EXPECT_EQ(labelsOf(alone.tankAndCostRows),
              (QStringList{tr("tank_volume"), tr("offer_detail_dimensions"), tr("offer_detail_module_config"),
                           tr("offer_detail_material")}));
    EXPECT_EQ(alone.tankAndCostRows.at(1).value, QStringLiteral("3.00 × 2.00 × 2.00 m"));
    EXPECT_EQ(alone.tankAndCostRows.at(2).value, tr("offer_order_legacy_configuration"));
    EXPECT_EQ(alone.termsRows.at(1).value, tr("shipping_excluded"));
    // Without the offer the record's prices of one unit are shown.
    ASSERT_EQ(alone.pricingRows.size(), 2);
    // Whole rows are compared, including the emphasis. It is not set here, while the row with VAT
    // below carries it.
    EXPECT_EQ(alone.pricingRows.at(0), (OfferDetailInfoRow{tr("excl_vat"), QStringLiteral("1,000.00 USD")}));
    // The label contains a {rate} placeholder, which the display fills with the settings' VAT rate
    // of 20.
    EXPECT_EQ(alone.pricingRows.at(1),
              (OfferDetailInfoRow{tr("incl_vat").replace(QStringLiteral("{rate}"), QStringLiteral("20")),
                                  QStringLiteral("1,200.00 USD"), true}));
}

TEST_F(OrderAccountingDisplayTest, TheRecordsPricesAndTheOffersDiscountAndMarginRows)
{
    // For a VAT-free sale both prices are equal, so the display shows a single row with its own
    // label instead of two rows with the same amount.
    FinancialRecord vatFree = usdRecord();
    vatFree.isVatFree = true;
    vatFree.priceInclVat = 1000;
    // The display is built in Turkish while the current language is English, which shows that
    // label and number format follow the argument.
    const QList<OfferDetailInfoRow> freeRows =
        AccountingDetailDisplay::build(QStringLiteral("TL"), QStringLiteral("tr"), nullptr, plainOrder(), vatFree,
                                       settingsValues())
            .pricingRows;
    ASSERT_EQ(freeRows.size(), 1);
    // 1000 USD at 38.46 are 38460 TL, written with the Turkish separators: a point for thousands
    // and a comma for decimals.
    EXPECT_EQ(freeRows.at(0), (OfferDetailInfoRow{LabelTranslation::translate(QStringLiteral("create_offer_vat_free"),
                                                                               QStringLiteral("tr")),
                                                  QStringLiteral("38.460,00 TL"), true}));

    // Percentages read as the offer shows them; amounts lose the VAT (unless VAT-free) and are
    // converted from the offer's currency.
    Offer offer = usdOffer();
    offer.discountAmountInclVat = 120;
    offer.additionalMarginPercent = 5;
    QList<OfferDetailInfoRow> rows = AccountingDetailDisplay::build(QStringLiteral("TL"), QStringLiteral("en"), &offer,
                                                                     plainOrder(), usdRecord(), settingsValues())
                                         .pricingRows;
    ASSERT_EQ(rows.size(), 2);
    // 120 USD with VAT are 100 USD without it at 20 %, and at 38.46 that makes 3846 TL. The
    // discount is not divided by the two tanks.
    EXPECT_EQ(rows.at(0), (OfferDetailInfoRow{tr("offer_detail_discount"), QStringLiteral("3,846.00 TL")}));
    EXPECT_EQ(rows.at(1).label, tr("offer_detail_margin"));
    EXPECT_TRUE(rows.at(1).value.contains(QStringLiteral("5"))) << rows.at(1).value.toStdString();

    // Zero discount and zero percentage drop their rows, which leaves the fixed additional amount
    // as the source of the margin row.
    offer.discountAmountInclVat = 0;
    offer.additionalMarginPercent = 0;
    offer.additionalAmountInclVat = 120;
    // The VAT-free flag comes from the record passed here, not from the offer. The 120 USD
    // therefore stay whole; with VAT they would be shown as 100.
    rows = AccountingDetailDisplay::build(QStringLiteral("USD"), QStringLiteral("en"), &offer, plainOrder(), vatFree,
                                          settingsValues())
               .pricingRows;
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.at(0), (OfferDetailInfoRow{tr("offer_detail_margin"), QStringLiteral("120.00 USD")}));
}

} // namespace
} // namespace orderstest
