/*
 * Drives the price adjustment page's state against a tank whose price is known to the lira, so
 * each expected figure can be worked out by hand. A state takes its starting values from the
 * shared configurator when it is built, reacts to typed texts and chosen percents, and gives back
 * preview prices, limits and error texts. Settings, role and configurator are therefore set before
 * a state is created. Values return to the configurator only when they are applied, and closing
 * the page clears them there. The number formatter and the rule for who counts as a manager are
 * checked at the end.
 */
#include "features/offers/controllers/price_adjustment_state.h"
#include "features/offers/utils/locale_number_formatter.h"

#include "core/localization/label_translation.h"
#include "core/models/bom_unit_price_parameters.h"
#include "core/stores/app_settings.h"
#include "core/stores/local_preferences.h"
#include "core/utils/locale_number_helper.h"
#include "features/calculator/controllers/tank_configurator_controller.h"
#include "features/offers/domain/staff_price_floor.h"
#include "tests/features/offers/offers_backend_fixture.h"
#include "tests/support/test_support.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <random>

using namespace features;
using namespace features::offers;
using features::calculator::TankConfiguratorController;
using features::calculator::tankConfigController;
using core::LocaleNumberHelper;

namespace {

// Prices are sums and products of doubles, so they are compared within a millionth of a unit and
// not for exact equality.
constexpr double kEps = 1e-6;

// The default tank priced so that its bill of materials is exactly T = 10,000 lira: every unit
// price is 0 except the plastic cover (one piece) and the fixed transport addition, so shipping
// is S = 600. Assembly still carries its fixed 10 lira per m3 (A = 100.77696 for the 10.077696
// m3 tank), which the cover makes up for. No volume tiers: margin 25 %, maximum discount 20 %.
// With VAT 20: B = 12,500, C = 10,000, Bi = 15,000 and, for staff, Mi = 12,000.
constexpr double kShippingTl = 600.0;
constexpr double kAssemblyTl = 100.77696;

// Starts from the default price list and overwrites each entry, so the set of keys stays the one
// the calculation expects and no default price is left to disturb the total.
BomUnitPriceParameters knownPrices()
{
    QList<BomPriceParameter> prices;
    for (const BomPriceParameter &price : BomUnitPriceParameters().toList()) {
        BomPriceParameter::ValuesByThickness zeroSlots;
        BomPriceParameter::CurrenciesByThickness lira;
        // Some entries hold a price for each sheet thickness. Each slot that exists gets an
        // explicit zero in lira, because zeroing the single value alone would leave these in the
        // total.
        for (const auto &[mm, value] : price.valuesByThicknessMm()) {
            zeroSlots[mm] = 0.0;
            lira[mm] = PriceCurrency::tl;
        }
        // The cover is set to 10,000 - 600 - 100.77696 = 9,299.22304, so that together with
        // transport and assembly the bill comes to exactly 10,000.
        double value = 0.0;
        if (price.key() == QLatin1StringView("plastic_cover"))
            value = 10000.0 - kShippingTl - kAssemblyTl;
        else if (price.key() == QLatin1StringView("transport_base"))
            value = kShippingTl;
        prices << price.copyWith(value, PriceCurrency::tl, zeroSlots, lira);
    }
    return BomUnitPriceParameters::fromList(prices);
}

// Preferences, settings and configurator are process-wide instances. Each test replaces them on
// the way in and again on the way out, so nothing passes from one test to the next.
class PriceAdjustmentStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, which would otherwise run against a
        // folder that does not exist.
        ASSERT_TRUE(dir_.isValid());
        LocalPreferences::resetInstanceForTesting(dir_.path());
        FirebaseBootstrap::resetForTesting();
        AppSettings::resetInstanceForTesting();
        TankConfiguratorController::resetInstanceForTesting();
        // The label language is process-wide too. It is remembered before the locale is set to
        // English and put back in `TearDown`.
        previousLanguage_ = LabelTranslation::currentLanguage();
        settings().bindableLocale().setValue(QStringLiteral("en"));
        settings().bindablePriceParams().setValue(knownPrices());
        // Without volume tiers the margin and maximum discount are the same for any tank size,
        // which is what keeps 25 % and 20 % valid throughout.
        settings().bindableVolumePricingTiers().setValue({});
        settings().bindableKdvRate().setValue(20);
        // At 40 lira to the dollar the base of 12,500 lira is 312.5 dollars, a figure without
        // rounding.
        settings().bindableUsdRate().setValue(40);
        settings().bindableDisplayCurrency().setValue(QStringLiteral("TL"));
        // The order counts: a state opened without a payment type takes the first entry, and CASH
        // at 0 % leaves the base price as it is.
        settings().bindablePaymentTypes().setValue(
            {PaymentTypeConfig(QStringLiteral("CASH"), 0), PaymentTypeConfig(QStringLiteral("CHEQUE"), 5)});
        // Each test begins as staff. Those about managers switch the role before they build their
        // state.
        setManager(false);
    }
    void TearDown() override
    {
        TankConfiguratorController::resetInstanceForTesting();
        AppSettings::resetInstanceForTesting();
        // Comes before the member `dir_` is destroyed, so the preferences have let go of the
        // folder by the time it is deleted.
        LocalPreferences::resetInstanceForTesting();
        LabelTranslation::setCurrentLanguage(previousLanguage_);
    }

    static AppSettings &settings() { return AppSettings::instance(); }
    static TankConfiguratorController &configurator() { return tankConfigController(); }
    // In the local-only mode (no back end in these tests) the device's flag decides.
    static void setManager(bool manager) { settings().bindableIsManager().setValue(manager); }

    QTemporaryDir dir_;
    QString previousLanguage_;
};

// The first two figures are in the display currency and the third is in lira. They differ only by
// VAT as long as the display currency is TL.
void expectPreview(const PriceAdjustmentPreview &preview, double exclVat, double inclVat, double finalTl)
{
    EXPECT_NEAR(preview.exclVat, exclVat, kEps);
    EXPECT_NEAR(preview.inclVat, inclVat, kEps);
    EXPECT_NEAR(preview.finalPriceTl, finalTl, kEps);
}

TEST_F(PriceAdjustmentStateTest, BaseCostAndMinimumFollowExclusionsAndPaymentType)
{
    struct Row {
        const char *name;
        bool manager;
        bool shippingExcluded;
        double paymentPercent;
        double base;
        double cost;
        double minimumInclVat;
    };
    // The staff minimum is the larger of base less 20 % and cost, with VAT on top. Shipping
    // excluded: 11,900 x 0.8 = 9,520 beats the cost of 9,400 and gives 11,424. Payment -3 %:
    // 12,125 x 0.8 = 9,700 is less than 10,000, so the cost decides and gives 12,000.
    const Row rows[] = {
        {"staff, nothing excluded", false, false, 0, 12500, 10000, 12000},
        // The margin was earned on the full total; the service comes off at cost.
        {"staff, shipping excluded", false, true, 0, 11900, 9400, 11424},
        {"staff, payment +5 %", false, false, 5, 13125, 10000, 12600},
        {"staff, payment -3 %", false, false, -3, 12125, 10000, 12000},
        // A manager's minimum is the cost with VAT.
        {"manager, nothing excluded", true, false, 0, 12500, 10000, 12000},
        {"manager, payment -3 %", true, false, -3, 12125, 10000, 12000},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        setManager(row.manager);
        PriceAdjustmentState state;
        state.setShippingExcluded(row.shippingExcluded);
        // "ROW" is not among the configured payment types. The percent handed in is what moves the
        // base, without a lookup by name.
        state.onPaymentTypeSelected(QStringLiteral("ROW"), row.paymentPercent);
        // The catalog base follows the exclusions but not the payment percent: it stays 12,500 in
        // the +5 % row, where the adjusted base is 13,125.
        EXPECT_NEAR(state.catalogBasePriceTl(), row.shippingExcluded ? 11900 : 12500, kEps);
        EXPECT_NEAR(state.adjustedBasePriceTl(), row.base, kEps);
        EXPECT_NEAR(state.previewCostTl(), row.cost, kEps);
        // This base is without VAT, so it is multiplied by the VAT factor before it is compared
        // with a price as typed.
        const double baseDisplay = state.resolveManualBasePriceDisplay(QStringLiteral("TL"));
        EXPECT_NEAR(baseDisplay * state.vatFactor(), row.base * 1.2, kEps);
        EXPECT_NEAR(state.resolveMinAllowedInclVat(QStringLiteral("TL"), baseDisplay, state.vatFactor()),
                    row.minimumInclVat, kEps);
        // Nothing typed: the list price.
        expectPreview(state.calculatePreviewPrices(), row.base, row.base * 1.2, row.base);
    }
}

TEST_F(PriceAdjustmentStateTest, PreviewTable)
{
    using Action = std::function<void(PriceAdjustmentState &)>;
    // `act` is applied to a newly built state, so each row shows the effect of its own input
    // alone.
    struct Row {
        const char *name;
        bool manager;
        Action act;
        double exclVat;
        double inclVat;
        double finalTl;
        bool belowCost;
    };
    // Typed amounts include VAT, percents work on the base without it. Manual 13,200 / 1.2 =
    // 11,000; extra amount 1,200 / 1.2 = 1,000 on top of 12,500 gives 13,500. Staff with 50 % off
    // would reach 6,250 and are lifted to the cost of 10,000, while a manager keeps 6,250 and gets
    // the below-cost flag. A manager's discount of 15,000 is the whole base with VAT, so the price
    // is 0.
    const Row rows[] = {
        {"staff, discount 10 %", false, [](auto &s) { s.onDiscountPercentActivated(10); }, 11250, 13500, 11250, false},
        {"staff, extra margin 10 %", false, [](auto &s) { s.onAdditionalMarginActivated(10); }, 13750, 16500, 13750, false},
        {"staff, manual 13,200", false, [](auto &s) { s.setManualPriceText(QStringLiteral("13,200")); }, 11000, 13200, 11000, false},
        // Below the minimum the manual text is not a price: the formula with nothing else set.
        {"staff, manual 11,000", false, [](auto &s) { s.setManualPriceText(QStringLiteral("11,000")); }, 12500, 15000, 12500, false},
        // A percent set without its activation still prices; staff stop at cost.
        {"staff, discount 50 % lifted to cost", false, [](auto &s) { s.setDiscountPercent(50); }, 10000, 12000, 10000, false},
        {"staff, extra amount 1,200", false, [](auto &s) { s.setAmountText(QStringLiteral("1,200")); }, 13500, 16200, 13500, false},
        // An excluded service does not lower a typed price.
        {"staff, shipping excluded, manual 13,200", false,
         [](auto &s) {
             s.setShippingExcluded(true);
             s.setManualPriceText(QStringLiteral("13,200"));
         },
         11000, 13200, 11000, false},
        {"manager, manual 9,000", true, [](auto &s) { s.setManualPriceText(QStringLiteral("9,000")); }, 7500, 9000, 7500, true},
        {"manager, discount 50 %", true, [](auto &s) { s.onDiscountPercentActivated(50); }, 6250, 7500, 6250, true},
        {"manager, discount amount 15,000", true, [](auto &s) { s.setDiscountAmountText(QStringLiteral("15,000")); }, 0, 0, 0, true},
        {"manager, discount 10 %", true, [](auto &s) { s.onDiscountPercentActivated(10); }, 11250, 13500, 11250, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        setManager(row.manager);
        PriceAdjustmentState state;
        row.act(state);
        expectPreview(state.calculatePreviewPrices(), row.exclVat, row.inclVat, row.finalTl);
        // The view data must repeat the preview's figures, so that what the page displays and what
        // it calculates cannot drift apart.
        const PriceAdjustmentViewData view = state.buildViewData();
        EXPECT_EQ(view.currencyCode, QStringLiteral("TL"));
        EXPECT_EQ(view.currencySymbol, QStringLiteral("₺"));
        EXPECT_NEAR(view.previewExclVat, row.exclVat, kEps);
        EXPECT_NEAR(view.previewInclVat, row.inclVat, kEps);
        EXPECT_EQ(view.isBelowCost, row.belowCost);
    }
}

TEST_F(PriceAdjustmentStateTest, DiscountAmountIsCappedForStaffAndUpToTheBaseForManagers)
{
    {
        SCOPED_TRACE("staff");
        PriceAdjustmentState state;
        // The cap is 20 % of 15,000, so 3,000. The stored amount is cut to it while the text stays
        // as typed, which lets the user see and correct the 3,500.
        state.setDiscountAmountText(QStringLiteral("3,500"));
        EXPECT_NEAR(state.discountAmountInclVat(), 3000, kEps);
        EXPECT_EQ(state.discountAmountText(), QStringLiteral("3,500"));
        const DiscountCardLimits limits = state.discountCardLimits();
        EXPECT_NEAR(limits.maxPercent, 20, kEps);
        EXPECT_NEAR(limits.maxAmountInclVat, 3000, kEps);
        // The error comes from the typed amount. The stored one already equals the cap and would
        // look correct.
        EXPECT_TRUE(limits.exceedsMaxAmount);
        EXPECT_TRUE(limits.showAmountError);
        EXPECT_FALSE(state.isDiscountAmountValid());
        EXPECT_FALSE(state.canConfirm());
        // The stored amount prices: 15,000 - 3,000 with VAT.
        expectPreview(state.calculatePreviewPrices(), 10000, 12000, 10000);

        // The cap itself is allowed: 3,000 is valid, and only more than that is an error.
        state.setDiscountAmountText(QStringLiteral("3,000"));
        EXPECT_TRUE(state.isDiscountAmountValid());
        EXPECT_FALSE(state.discountCardLimits().showAmountError);
        EXPECT_TRUE(state.canConfirm());
        // A save in progress blocks the confirm although each value is valid, so the same edit
        // cannot be confirmed twice.
        state.setSavingEditedOffer(true);
        EXPECT_FALSE(state.canConfirm());
    }
    {
        SCOPED_TRACE("manager");
        setManager(true);
        PriceAdjustmentState state;
        state.setDiscountAmountText(QStringLiteral("15,000"));
        EXPECT_NEAR(state.discountAmountInclVat(), 15000, kEps);
        // The limits shown to a manager do not bind. The room is (12,500 - 10,000) x 1.2 = 3,000,
        // and a discount of 15,000 is still not reported as exceeding it.
        const DiscountCardLimits limits = state.discountCardLimits();
        EXPECT_EQ(limits.maxPercent, 100);
        // For a manager the room shown is the base less the cost.
        EXPECT_NEAR(limits.maxAmountInclVat, 3000, kEps);
        EXPECT_FALSE(limits.exceedsMaxAmount);
        // Valid, but below cost: the field warns.
        EXPECT_TRUE(state.isDiscountAmountValid());
        EXPECT_TRUE(limits.showAmountError);
        EXPECT_TRUE(state.canConfirm());

        // The stored amount stops at the full base of 15,000, so a discount cannot push the price
        // below zero.
        state.setDiscountAmountText(QStringLiteral("16,000"));
        EXPECT_NEAR(state.discountAmountInclVat(), 15000, kEps);
        // The below-cost flag compares what was typed.
        EXPECT_TRUE(state.buildViewData().isBelowCost);
    }
    {
        SCOPED_TRACE("unreadable text");
        PriceAdjustmentState state;
        // The groups do not form a number in English notation. The value becomes 0, as for an
        // empty field, but the text that is still there makes the field invalid and with it the
        // whole page.
        state.setDiscountAmountText(QStringLiteral("1,2,3"));
        EXPECT_EQ(state.discountAmountInclVat(), 0);
        EXPECT_FALSE(state.isDiscountAmountValid());
        EXPECT_TRUE(state.discountCardLimits().showAmountError);
        EXPECT_FALSE(state.isAllValid());
    }
}

TEST_F(PriceAdjustmentStateTest, ManualPriceCardTextsAndLimits)
{
    {
        SCOPED_TRACE("staff 13,200");
        PriceAdjustmentState state;
        state.setManualPriceText(QStringLiteral("13,200"));
        EXPECT_TRUE(state.isManualPriceValid());
        EXPECT_NEAR(state.manualPriceInclVat(), 13200, kEps);
        const ManualPriceCardLimits limits = state.manualPriceCardLimits();
        EXPECT_FALSE(limits.isBelowMinimum);
        EXPECT_FALSE(limits.showError);
        EXPECT_TRUE(limits.isManualActive);
        // 13,200 against the list price of 15,000 is 1,800 less, and 1,800 / 15,000 = 12 %.
        EXPECT_EQ(limits.comparisonText, QStringLiteral("12.00% discount applied."));
        EXPECT_EQ(state.manualPriceErrorText(QStringLiteral("TL"), QStringLiteral("en"), limits), std::nullopt);
        EXPECT_EQ(state.manualPriceMinLabel(QStringLiteral("TL"), QStringLiteral("en"), limits),
                  QStringLiteral("Minimum allowed (maximum 20% discount): 12,000 TL"));
        EXPECT_TRUE(state.canConfirm());
    }
    {
        SCOPED_TRACE("staff 11,000");
        PriceAdjustmentState state;
        state.setManualPriceText(QStringLiteral("11,000"));
        // The raw value keeps the typed 11,000, while the other accessor lifts it to the minimum
        // of 12,000. Validity has to come from the raw one, because the lifted value always
        // reaches the minimum for staff.
        EXPECT_NEAR(state.rawManualPriceInclVat(), 11000, kEps);
        EXPECT_NEAR(state.manualPriceInclVat(), 12000, kEps);
        EXPECT_FALSE(state.isManualPriceValid());
        const ManualPriceCardLimits limits = state.manualPriceCardLimits();
        EXPECT_TRUE(limits.isBelowMinimum);
        EXPECT_TRUE(limits.showError);
        EXPECT_EQ(state.manualPriceErrorText(QStringLiteral("TL"), QStringLiteral("en"), limits),
                  QStringLiteral("Minimum: 12,000 TL"));
        EXPECT_FALSE(state.canConfirm());
    }
    {
        SCOPED_TRACE("staff above and at the base, in Turkish");
        PriceAdjustmentState state;
        // 16,500 is 1,500 above 15,000, hence 10 %. Turkish puts the percent sign in front and
        // uses a decimal comma.
        EXPECT_EQ(state.buildManualPriceComparisonText(QStringLiteral("tr"), 16500, 15000),
                  QStringLiteral("%10,00 ek kâr marjı eklendi."));
        // No text appears when there is no difference to report, no typed price, or a base of 0,
        // by which the percentage could not be divided.
        EXPECT_EQ(state.buildManualPriceComparisonText(QStringLiteral("en"), 15000, 15000), std::nullopt);
        EXPECT_EQ(state.buildManualPriceComparisonText(QStringLiteral("en"), std::nullopt, 15000), std::nullopt);
        EXPECT_EQ(state.buildManualPriceComparisonText(QStringLiteral("en"), 100, 0), std::nullopt);
    }
    {
        SCOPED_TRACE("manager 9,000");
        setManager(true);
        PriceAdjustmentState state;
        state.setManualPriceText(QStringLiteral("9,000"));
        EXPECT_TRUE(state.isManualPriceValid());
        EXPECT_NEAR(state.manualPriceInclVat(), 9000, kEps);
        // The manager sees the same minimum of 12,000 as staff, but it does not bind: 9,000 is
        // stored as typed, is not marked as below the minimum and can be confirmed.
        const ManualPriceCardLimits limits = state.manualPriceCardLimits();
        EXPECT_FALSE(limits.isBelowMinimum);
        // Accepted, but the field warns that it is below cost.
        EXPECT_TRUE(limits.showError);
        EXPECT_EQ(state.manualPriceMinLabel(QStringLiteral("TL"), QStringLiteral("en"), limits),
                  QStringLiteral("Minimum allowed (maximum 20% discount): 12,000 TL"));
        EXPECT_TRUE(state.canConfirm());
    }
}

// Each row starts from a page whose five adjustments all came from the configurator.
TEST_F(PriceAdjustmentStateTest, OneAdjustmentAtATime)
{
    using Action = std::function<void(PriceAdjustmentState &)>;
    // The flags tell which adjustments outlive the action. The manual price has a separate number
    // because its text and its value can part: with "0" typed the text remains and the value is 0.
    struct Row {
        const char *name;
        Action act;
        // Which of discount %, discount amount, margin %, extra amount and the manual text survive.
        bool discountPercent, discountAmount, margin, extraAmount, manualText;
        double manualPriceAfter;
    };
    const Row rows[] = {
        {"discount percent 10", [](auto &s) { s.onDiscountPercentActivated(10); }, true, false, false, false, false, 0},
        {"discount amount typed", [](auto &s) { s.setDiscountAmountText(QStringLiteral("200")); }, false, true, false, false, false, 0},
        {"extra margin 10", [](auto &s) { s.onAdditionalMarginActivated(10); }, false, false, true, false, false, 0},
        {"extra amount typed", [](auto &s) { s.setAmountText(QStringLiteral("300")); }, false, false, false, true, false, 0},
        // The manual text is kept and its own value set from it.
        {"manual price typed", [](auto &s) { s.setManualPriceText(QStringLiteral("13,500")); }, false, false, false, false, true, 13500},
        // A zero activation still drops a typed manual price, and nothing else.
        {"discount percent 0", [](auto &s) { s.onDiscountPercentActivated(0); }, false, true, true, true, false, 0},
        // Only the cursor moved into the extra amount field: its handler runs all the same.
        {"cursor in the extra amount field", [](auto &s) { s.setAmountText(s.amountText()); }, false, false, false, true, false, 0},
        // A manual price of 0 clears nothing.
        {"manual price 0", [](auto &s) { s.setManualPriceText(QStringLiteral("0")); }, true, true, true, true, true, 0},
        // Minus buttons set a percent without activating it.
        {"percent without activation", [](auto &s) { s.setDiscountPercent(7); }, true, true, true, true, true, 14000},
    };
    setManager(true);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        TankConfiguratorController &c = configurator();
        // Seeding the configurator directly is what gets all five values in place at once. Through
        // the state's own handlers, setting one would clear others.
        c.setDiscountPercent(5);
        c.setDiscountAmountInclVat(100);
        c.setAdditionalMarginPercent(4);
        c.setAdditionalAmountInclVat(50);
        c.setManualPriceInclVat(14000);
        PriceAdjustmentState state;
        // Confirms the starting point. A text that was empty from the start would make the later
        // checks for emptied fields meaningless.
        ASSERT_EQ(state.discountAmountText(), QStringLiteral("100.00"));
        ASSERT_EQ(state.amountText(), QStringLiteral("50.00"));
        ASSERT_EQ(state.manualPriceText(), QStringLiteral("14,000.00"));
        // Attached after construction, so it counts only signals caused by the action.
        QSignalSpy texts(&state, &PriceAdjustmentState::textsChanged);

        row.act(state);

        EXPECT_EQ(state.discountPercent() > 0, row.discountPercent);
        EXPECT_EQ(state.discountAmountInclVat() > 0, row.discountAmount);
        EXPECT_EQ(!state.discountAmountText().isEmpty(), row.discountAmount);
        EXPECT_EQ(state.additionalMarginPercent() > 0, row.margin);
        EXPECT_EQ(state.additionalAmountInclVat() > 0, row.extraAmount);
        EXPECT_EQ(!state.amountText().isEmpty(), row.extraAmount);
        EXPECT_EQ(!state.manualPriceText().isEmpty(), row.manualText);
        EXPECT_NEAR(state.manualPriceInclVat(), row.manualPriceAfter, kEps);
        // The page hears of every field the state emptied behind its back.
        EXPECT_EQ(!texts.isEmpty(), !row.manualText || !row.discountAmount || !row.extraAmount);
        // The configurator is shared by the rows while the state ends with each of them, so it is
        // emptied before the next one seeds it.
        c.resetPriceAdjustments();
    }
}

TEST_F(PriceAdjustmentStateTest, CurrencyAndPaymentTypeChangesResetTheAdjustments)
{
    PriceAdjustmentState state;
    // The first configured payment type when the configurator has none.
    EXPECT_EQ(state.paymentType(), QStringLiteral("CASH"));
    EXPECT_EQ(state.paymentTypeAdjustmentPercent(), 0);

    // An exclusion and a discount are set together, to show that the later resets tell them apart:
    // the discount goes, the exclusion stays.
    state.setShippingExcluded(true);
    state.onDiscountPercentActivated(10);
    // The current currency or payment type again: nothing is cleared.
    QCoro::waitFor(state.onDisplayCurrencyChanged(QStringLiteral("TL")));
    state.onPaymentTypeSelected(QStringLiteral("CASH"), 0);
    EXPECT_EQ(state.discountPercent(), 10);

    // CASH to CHEQUE is a real change and drops the discount, unlike the repeated choice of CASH
    // above. The new percent of 5 is taken over in the same call.
    state.onPaymentTypeSelected(QStringLiteral("CHEQUE"), 5);
    EXPECT_EQ(state.discountPercent(), 0);
    EXPECT_EQ(state.paymentType(), QStringLiteral("CHEQUE"));
    EXPECT_EQ(state.paymentTypeAdjustmentPercent(), 5);
    EXPECT_TRUE(state.isShippingExcluded());

    // Left in place, 100 typed in lira would read as 100 dollars after the switch, forty times as
    // much.
    state.setDiscountAmountText(QStringLiteral("100"));
    QSignalSpy texts(&state, &PriceAdjustmentState::textsChanged);
    QCoro::waitFor(state.onDisplayCurrencyChanged(QStringLiteral("USD")));
    // The new currency reaches both the configurator and the stored preferences, so it outlasts
    // the page.
    EXPECT_EQ(configurator().displayCurrency(), QStringLiteral("USD"));
    EXPECT_EQ(LocalPreferences::instance().getString(QStringLiteral("param_display_currency")), QStringLiteral("USD"));
    EXPECT_EQ(state.discountAmountInclVat(), 0);
    EXPECT_TRUE(state.discountAmountText().isEmpty());
    EXPECT_FALSE(texts.isEmpty());
    EXPECT_FALSE(state.hasActivePriceAdjustments());
    // Exclusions and payment type stay.
    EXPECT_TRUE(state.isShippingExcluded());
    EXPECT_EQ(state.paymentType(), QStringLiteral("CHEQUE"));
}

TEST_F(PriceAdjustmentStateTest, DisplayCurrencyUsdConvertsAtTheRoundedRate)
{
    settings().bindableDisplayCurrency().setValue(QStringLiteral("USD"));
    PriceAdjustmentState state;
    // Base and cost are divided by the rate of 40: 12,500 gives 312.5 and 10,000 gives 250.
    EXPECT_NEAR(state.resolveManualBasePriceDisplay(QStringLiteral("USD")), 312.5, kEps);
    EXPECT_NEAR(state.costInDisplay(QStringLiteral("USD")), 250, kEps);
    state.setDiscountAmountText(QStringLiteral("10"));
    const PriceAdjustmentPreview preview = state.calculatePreviewPrices();
    // Ten dollars with VAT are 8.3333 without it, or 333.33 lira, so the price falls from 12,500
    // to about 12,166.67 lira.
    EXPECT_NEAR(12500 - preview.finalPriceTl, 10 / 1.2 * 40, kEps);
    EXPECT_NEAR(preview.exclVat, preview.finalPriceTl / 40, kEps);
    const PriceAdjustmentViewData view = state.buildViewData();
    EXPECT_EQ(view.currencyCode, QStringLiteral("USD"));
    EXPECT_EQ(view.currencySymbol, QStringLiteral("$"));
    EXPECT_EQ(PriceAdjustmentState::currencySymbol(QStringLiteral("EUR")), QStringLiteral("€"));
}

// Digits alone can spell an amount that is no number once converted to lira (here 9.99e307
// dollars at 40): the field is in error and nobody can confirm it, a manager neither.
TEST_F(PriceAdjustmentStateTest, AnAmountThatOverflowsInLiraIsInvalidForEveryone)
{
    // As a manager no staff minimum or cap can be the cause of the refusal, which leaves the
    // overflow alone.
    setManager(true);
    settings().bindableDisplayCurrency().setValue(QStringLiteral("USD"));
    using Setter = void (PriceAdjustmentState::*)(const QString &);
    using Check = bool (PriceAdjustmentState::*)() const;
    // Pointers to member functions let one loop put the three fields through the same steps.
    struct Field {
        const char *name;
        Setter set;
        Check valid;
    };
    const Field fields[] = {
        {"discount amount", &PriceAdjustmentState::setDiscountAmountText, &PriceAdjustmentState::isDiscountAmountValid},
        {"extra amount", &PriceAdjustmentState::setAmountText, &PriceAdjustmentState::isAmountValid},
        {"manual price", &PriceAdjustmentState::setManualPriceText, &PriceAdjustmentState::isManualPriceValid},
    };
    for (const Field &field : fields) {
        SCOPED_TRACE(field.name);
        // 308 nines are just under 1e308 and still fit a double, whose limit is about 1.8e308.
        // Only the multiplication by 40 goes beyond it, so a check of the parsed number alone
        // would let the text through.
        PriceAdjustmentState state;
        (state.*field.set)(QString(308, QLatin1Char('9')));
        EXPECT_FALSE((state.*field.valid)());
        EXPECT_FALSE(state.canConfirm());
        (state.*field.set)(QStringLiteral("1,000"));
        // The error goes as soon as a usable amount replaces the text. A discount of 1,000 dollars
        // is more than the whole base of 375 with VAT, and a manager's field still accepts it.
        EXPECT_TRUE((state.*field.valid)());
        EXPECT_TRUE(state.canConfirm());
        state.closePage();
    }
}

TEST_F(PriceAdjustmentStateTest, LanguageChangeReformatsEachAmountText)
{
    using Text = QString (PriceAdjustmentState::*)() const;
    using Cell = void (TankConfiguratorController::*)(double);
    // Each row names the configurator setter that seeds a value and the state's getter for the
    // matching text.
    struct Row {
        const char *name;
        Cell seed;
        Text text;
    };
    const Row rows[] = {
        {"discount amount", &TankConfiguratorController::setDiscountAmountInclVat, &PriceAdjustmentState::discountAmountText},
        {"extra amount", &TankConfiguratorController::setAdditionalAmountInclVat, &PriceAdjustmentState::amountText},
        {"manual price", &TankConfiguratorController::setManualPriceInclVat, &PriceAdjustmentState::manualPriceText},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The previous row left the locale at Turkish, so English has to be set again before the
        // state formats its first text.
        settings().bindableLocale().setValue(QStringLiteral("en"));
        (configurator().*row.seed)(1234.5);
        PriceAdjustmentState state;
        EXPECT_EQ((state.*row.text)(), QStringLiteral("1,234.50"));
        QSignalSpy texts(&state, &PriceAdjustmentState::textsChanged);
        settings().bindableLocale().setValue(QStringLiteral("tr"));
        EXPECT_EQ((state.*row.text)(), QStringLiteral("1.234,50"));
        EXPECT_EQ(state.numberLanguageCode(), QStringLiteral("tr"));
        // One change of language gives exactly one signal, so the page refreshes its fields once.
        EXPECT_EQ(texts.count(), 1);
        configurator().resetPriceAdjustments();
    }
}

TEST_F(PriceAdjustmentStateTest, HandsItsValuesToTheConfiguratorAndClearsThemAfterClosing)
{
    // These values are set before the state exists, because the state picks them up in its
    // constructor.
    configurator().setPaymentType(QStringLiteral("CHEQUE"));
    configurator().setPaymentTypeAdjustmentPercent(5);
    configurator().setIsAssemblyExcluded(true);
    PriceAdjustmentState state;
    EXPECT_EQ(state.paymentType(), QStringLiteral("CHEQUE"));
    EXPECT_TRUE(state.isAssemblyExcluded());

    state.setShippingExcluded(true);
    state.setManualPriceText(QStringLiteral("14,000"));
    // The state's values are checked in the configurator only after this call. Assembly was
    // excluded there from the start and must come through unchanged, while shipping and the manual
    // price are new.
    state.applyTempPricingToConfigurator();
    TankConfiguratorController &c = configurator();
    EXPECT_NEAR(c.manualPriceInclVat(), 14000, kEps);
    EXPECT_TRUE(c.isShippingExcluded());
    EXPECT_TRUE(c.isAssemblyExcluded());
    EXPECT_EQ(c.paymentType(), QStringLiteral("CHEQUE"));
    EXPECT_EQ(c.paymentTypeAdjustmentPercent(), 5);

    state.closePage();
    // Still there until the current event has been handled.
    EXPECT_NEAR(c.manualPriceInclVat(), 14000, kEps);
    // Waits for the clearing that `closePage` has put off. Code that runs in the same event as the
    // close can therefore still read the applied price.
    ASSERT_TRUE(testsupport::waitUntil([&] { return c.manualPriceInclVat() == 0; }));
    EXPECT_EQ(c.discountPercent(), 0);
    // The payment type goes back to empty, not to CASH, so the next state again falls back to the
    // first configured one.
    EXPECT_EQ(c.paymentType(), QString());
    EXPECT_EQ(c.paymentTypeAdjustmentPercent(), 0);
    EXPECT_FALSE(c.isShippingExcluded());
    EXPECT_FALSE(c.isAssemblyExcluded());
}

// Whatever a staff user does, the price the page would hand on is at or above the floor: the
// larger of the base less the tier's discount and the cost with a manual price, the cost
// otherwise. Whenever the confirm is enabled, it also meets the save-time floor, which is the
// larger of the base less the tier's discount and the cost whichever route made the price.
TEST_F(PriceAdjustmentStateTest, StaffPriceNeverFallsBelowTheFloor)
{
    // With a fixed seed and the same standard library the sequence of actions repeats, so a step
    // number from a failure message can be reached again.
    std::mt19937 random(20261214u);
    const auto uniform = [&](double low, double high) { return std::uniform_real_distribution<double>(low, high)(random); };
    // Writes the amount with two decimals in English notation, which is the locale the fixture
    // sets, so the state can read it back.
    const auto amountText = [&](double low, double high) {
        return LocaleNumberHelper::format(QStringLiteral("en"), uniform(low, high), 2);
    };
    const QStringList currencies{QStringLiteral("TL"), QStringLiteral("USD"), QStringLiteral("EUR")};

    // One state lives through all the steps, so adjustments, exclusions and currencies meet in
    // combinations that a table of single actions would not reach.
    PriceAdjustmentState state;
    for (int step = 0; step < 3000; ++step) {
        // Both bounds are included, which gives eleven outcomes; 10 lands in the default branch.
        switch (std::uniform_int_distribution<int>(0, 10)(random)) {
        case 0: state.onDiscountPercentActivated(uniform(0, 100)); break;
        case 1: state.setDiscountPercent(uniform(0, 100)); break;
        case 2: state.onAdditionalMarginActivated(uniform(0, 40)); break;
        case 3: state.setDiscountAmountText(amountText(0, 20000)); break;
        case 4: state.setAmountText(amountText(0, 5000)); break;
        case 5: state.setManualPriceText(amountText(0, 25000)); break;
        case 6: state.setShippingExcluded(!state.isShippingExcluded()); break;
        case 7: state.setAssemblyExcluded(!state.isAssemblyExcluded()); break;
        // Down to -99 % the base can fall far below the cost, which forces the cost to act as the
        // floor.
        case 8: state.onPaymentTypeSelected(QStringLiteral("P"), uniform(-99, 99)); break;
        // The picked currency may be the current one, so this step also covers the call that
        // changes nothing.
        case 9: QCoro::waitFor(state.onDisplayCurrencyChanged(currencies[step % 3])); break;
        default: state.setAdditionalMarginPercent(uniform(0, 40)); break;
        }
        const PriceAdjustmentPreview preview = state.calculatePreviewPrices();
        const double cost = state.previewCostTl();
        const double typed = LocaleNumberHelper::tryParse(state.manualPriceText(), QStringLiteral("en")).value_or(0);
        // A typed price counts only when it is positive and valid. Otherwise the preview falls
        // back to the formula, where the cost alone is the lower limit.
        const bool manualUsed = typed > 0 && state.isManualPriceValid();
        // The 20 is the maximum discount in percent. With a base of 13,125 and a cost of 10,000
        // the floor is 13,125 x 0.8 = 10,500; with a base of 12,125 it is the cost, as 9,700 is
        // less.
        const double floor = manualUsed ? StaffPriceFloor::staffFloorTl(state.adjustedBasePriceTl(), cost, 20) : cost;
        ASSERT_GE(preview.finalPriceTl, floor - kEps) << "step " << step;
        if (state.canConfirm()) {
            // Has to come before the check, because the save-time minimum is worked out from the
            // configurator and not from the state.
            state.applyTempPricingToConfigurator();
            ASSERT_GE(preview.finalPriceTl,
                      PriceAdjustmentState::minimumUnitPriceExclVatTl(configurator()) - kEps)
                << "step " << step;
        }
    }
}

TEST(LocaleNumberFormatterTest, FormatsEditsInTheLanguageNotation)
{
    // `oldText` is what the field held before the edit, and it is also the answer when the edit is
    // refused.
    struct Row {
        const char *language;
        const char *oldText;
        const char *newText;
        const char *expected;
    };
    // Extra decimals are cut, not rounded: Turkish "12,345" becomes "12,34". In English the comma
    // only groups, so "1,2345" is read as 12345 and written as "12,345". Signs and letters drop
    // out, and a decimal mark may come first with no digit before it.
    const Row rows[] = {
        {"tr", "", "1234567,891", "1.234.567,89"},
        {"en", "", "1234.5", "1,234.5"},
        {"de", "", "1234567,891", "1.234.567,89"},
        // A second decimal mark refuses the edit.
        {"tr", "12,3", "12,3,", "12,3"},
        {"en", "1.5", "1.5.", "1.5"},
        {"tr", "", "-12", "12"},
        {"tr", "", "12,345", "12,34"},
        // Grouping is redone after every edit.
        {"en", "1,234", "1,2345", "12,345"},
        {"tr", "", ",5", ",5"},
        {"en", "", "abc", ""},
        {"en", "12", "", ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.language) + " " + row.newText);
        const LocaleNumberFormatter formatter(QString::fromLatin1(row.language));
        EXPECT_EQ(formatter.formatEditUpdate(QString::fromUtf8(row.oldText), QString::fromUtf8(row.newText)),
                  QString::fromUtf8(row.expected));
    }
}

} // namespace

// With the back end, who counts as a manager is the signed-in user's record, whatever the
// device's switch says.
namespace offers {

// Adds nothing to the back-end fixture; it gives these tests a suite name of their own.
class PriceAdjustmentManagerTest : public OffersBackendFixture {};

TEST_F(PriceAdjustmentManagerTest, ManagerIsTheSignedInRootOrManagerNotTheDeviceFlag)
{
    // Only the account with the manager flag is added here. The other three addresses are signed
    // in without being created in this test.
    addStaff(firmA, QStringLiteral("manager@a.test"), {{"isManager", true}});
    // The device flag is on during all the sign-ins, so each expected false shows that it is
    // ignored.
    AppSettings::instance().bindableIsManager().setValue(true);
    EXPECT_FALSE(PriceAdjustmentState::currentUserIsManager()) << "nobody signed in";

    struct Row {
        const char *email;
        bool manager;
    };
    const Row rows[] = {{"staff@a.test", false}, {"quoter@a.test", false}, {"manager@a.test", true}, {"owner@a.test", true}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.email);
        succeed(AuthController::instance().signIn(QString::fromLatin1(row.email), QString::fromLatin1(kPassword)));
        // Stops the test if the sign-in left no user, since the staff rows expect false and would
        // pass with nobody signed in.
        ASSERT_TRUE(AuthController::instance().currentUser());
        EXPECT_EQ(PriceAdjustmentState::currentUserIsManager(), row.manager);
        // Signing out lets each row begin without a user, so no role carries over from the account
        // before.
        QCoro::waitFor(AuthController::instance().signOut());
    }
    // The settings instance outlives this test, so the flag is put back for whatever runs next.
    AppSettings::instance().bindableIsManager().setValue(false);
}

} // namespace offers
