#include "features/calculator/controllers/tank_configurator_controller.h"
#include "features/calculator/services/tank_configurator_preferences_service.h"

#include "core/localization/label_translation.h"
#include "core/stores/app_settings.h"
#include "core/stores/local_preferences.h"
#include "tests/support/test_support.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace features;
using namespace features::calculator;

namespace {

using Axis = TankConfiguratorController::DimensionAxis;
using Record = TankConfiguratorPreferencesModel;

class TankConfiguratorControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        LocalPreferences::resetInstanceForTesting(dir_.path());
        // The controller's bindings read the settings store: a fresh store first, then a fresh
        // controller on it, and the other way round when tearing down.
        AppSettings::resetInstanceForTesting();
        TankConfiguratorController::resetInstanceForTesting();
        previousLanguage_ = LabelTranslation::currentLanguage();
    }
    void TearDown() override
    {
        TankConfiguratorController::resetInstanceForTesting();
        AppSettings::resetInstanceForTesting();
        LocalPreferences::resetInstanceForTesting();
        LabelTranslation::setCurrentLanguage(previousLanguage_);
    }

    static AppSettings &settings() { return AppSettings::instance(); }

    static TankConfiguratorController &controller() { return tankConfigController(); }

    static void load() { QCoro::waitFor(controller().loadPersistedPreferences()); }

    static std::optional<QString> storedText()
    {
        return LocalPreferences::instance().getString(QStringLiteral("configurator_state"));
    }

    static void setAllAdjustments(TankConfiguratorController &c)
    {
        c.setDiscountPercent(10);
        c.setDiscountAmountInclVat(100);
        c.setAdditionalMarginPercent(5);
        c.setAdditionalAmountInclVat(50);
        c.setManualPriceInclVat(200000);
        c.setPaymentType(QStringLiteral("30 GÜN VADELİ ÇEK"));
        c.setPaymentTypeAdjustmentPercent(3);
        c.setIsShippingExcluded(true);
        c.setIsAssemblyExcluded(true);
    }

    static bool adjustmentsCleared(const TankConfiguratorController &c)
    {
        return c.discountPercent() == 0 && c.discountAmountInclVat() == 0
            && c.additionalMarginPercent() == 0 && c.additionalAmountInclVat() == 0
            && c.manualPriceInclVat() == 0 && c.paymentType().isEmpty()
            && c.paymentTypeAdjustmentPercent() == 0 && !c.isShippingExcluded()
            && !c.isAssemblyExcluded();
    }

    QTemporaryDir dir_;
    QString previousLanguage_;
};

TEST_F(TankConfiguratorControllerTest, DefaultTankIsPricedAndFollowsItsCells)
{
    TankConfiguratorController &c = controller();
    EXPECT_NEAR(c.volumeM3(), 10.077696, 1e-12);
    EXPECT_TRUE(c.isValid());
    EXPECT_EQ(c.layerThicknesses(), (QList<double>{1.5, 1.2}));
    EXPECT_EQ(c.roofThickness(), 0.8);
    EXPECT_EQ(c.baseThickness(), 1.2);
    // The 2 x 2 x 2 stainless tank at 46 / 53 costs 106,572.2768 lira; no tiers: margin 25 %.
    EXPECT_NEAR(c.totalCostTl(), 106572.2768, 1e-6);
    EXPECT_NEAR(c.finalPriceTl(), 106572.2768 * 1.25, 1e-6);
    EXPECT_NEAR(*c.displayPriceInclVat(), 106572.2768 * 1.25 * 1.2, 1e-6);
    EXPECT_DOUBLE_EQ(c.shippingCostTl(), 6500);
    EXPECT_DOUBLE_EQ(c.assemblyCostTl(), 6400 + 100.77696 + 1600);

    QSignalSpy priceChanges(&c, &TankConfiguratorController::finalPriceTlChanged);
    c.setIsShippingExcluded(true);
    EXPECT_NEAR(c.totalCostTl(), 106572.2768 - 6500, 1e-6);
    EXPECT_NEAR(c.finalPriceTl(), 106572.2768 * 1.25 - 6500, 1e-6);
    EXPECT_EQ(priceChanges.count(), 1);

    // A footprint too small for the height: no cost, no price, whatever the adjustments.
    c.setManualPriceInclVat(5000);
    c.setAFull(0);
    c.setAHalf(true);
    EXPECT_FALSE(c.isValid());
    EXPECT_EQ(c.totalCostTl(), 0);
    EXPECT_EQ(c.finalPriceTl(), 0);
    EXPECT_EQ(*c.displayPriceExclVat(), 0);
}

TEST_F(TankConfiguratorControllerTest, FiguresFollowTheSettings)
{
    TankConfiguratorController &c = controller();

    // Rates are used with two decimals; the bill of materials reads the euro rate as stored.
    settings().bindableUsdRate().setValue(46.123);
    EXPECT_EQ(c.usdRate(), 46.12);
    settings().bindableUsdRate().setValue(46.127);
    EXPECT_EQ(c.usdRate(), 46.13);
    EXPECT_EQ(c.displayUsdRate(), 46.13);
    settings().bindableEurRate().setValue(53.456);
    EXPECT_EQ(c.displayEurRate(), 53.46);
    const QList<BomItem> items = c.calculatorService().getBomItems(c.usdRate());
    // 32 O-rings at 0.2 EUR each, converted at 53.456.
    EXPECT_DOUBLE_EQ(items.at(17).unitPriceTl, 0.2 * 53.456);
    // The configurator's own transport and assembly convert at the rounded rates.
    EXPECT_DOUBLE_EQ(c.shippingCostTl(), 6500);

    // Module sizes reach the dimensions without any other change.
    settings().bindableFullModuleWidth().setValue(1000);
    EXPECT_DOUBLE_EQ(c.lengthCm(), 200);
    EXPECT_NEAR(c.volumeM3(), 2.0 * 2.0 * 2.16, 1e-12);

    // The display currency changes what is shown, never the lira figures.
    const double price = c.finalPriceTl();
    settings().setDisplayCurrency(QStringLiteral("EUR"));
    EXPECT_EQ(c.finalPriceTl(), price);
    EXPECT_DOUBLE_EQ(*c.displayPriceExclVat(), price / 53.46);
    EXPECT_DOUBLE_EQ(*c.displayPriceInclVat(), price / 53.46 * 1.2);
    // A broken rate leaves nothing to show rather than a division by zero.
    settings().bindableEurRate().setValue(0);
    EXPECT_FALSE(c.displayPriceExclVat());
    EXPECT_FALSE(c.staffLimits(false, false));
    EXPECT_FALSE(c.isManualPriceValid(1e9, false, false));

    // Volume tiers: the 10 m3 tier prices this 8.64 m3 tank once it is 10 m3 or more.
    QSignalSpy tierChanges(&c, &TankConfiguratorController::volumePricingPolicyChanged);
    settings().bindableVolumePricingTiers().setValue(
        {VolumePricingTier(QStringLiteral("a"), 0, 30, 10), VolumePricingTier(QStringLiteral("b"), 10, 15, 5)});
    EXPECT_EQ(c.marginPercent(), 30);
    settings().bindableFullModuleWidth().setValue(1080);
    EXPECT_EQ(c.marginPercent(), 15);
    EXPECT_EQ(c.maxDiscountPercent(), 5);
    EXPECT_EQ(tierChanges.count(), 2);
}

TEST_F(TankConfiguratorControllerTest, StaffFloorsAndManagers)
{
    TankConfiguratorController &c = controller();
    const double cost = c.totalCostTl();
    const double catalogue = cost * 1.25;
    c.setDiscountPercent(50);
    EXPECT_DOUBLE_EQ(c.finalPriceTl(), cost);
    settings().bindableIsManager().setValue(true);
    EXPECT_DOUBLE_EQ(c.finalPriceTl(), catalogue * 0.5);

    // Staff limits in lira with VAT: the larger of catalogue x 0.8 and cost, times 1.2.
    settings().bindableIsManager().setValue(false);
    const StaffPriceLimits limits = *c.staffLimits(false, false);
    EXPECT_DOUBLE_EQ(limits.minimumPrice, std::max(catalogue * 0.8, cost) * 1.2);
    EXPECT_DOUBLE_EQ(limits.maximumDiscountAmount, catalogue * 1.2 - limits.minimumPrice);
    EXPECT_TRUE(c.isManualPriceValid(limits.minimumPrice, false, false));
    EXPECT_FALSE(c.isManualPriceValid(limits.minimumPrice - 1, false, false));
    EXPECT_FALSE(c.isDiscountAmountValid(limits.maximumDiscountAmount + 1, false, false));
    settings().bindableIsManager().setValue(true);
    EXPECT_TRUE(c.isManualPriceValid(1, false, false));
}

TEST_F(TankConfiguratorControllerTest, ValidationFollowsTheLanguage)
{
    TankConfiguratorController &c = controller();
    settings().setLocale(QStringLiteral("en"));
    c.setHFull(5);
    ASSERT_EQ(c.validationErrors().size(), 1);
    EXPECT_EQ(c.validationErrors().first(),
              LabelTranslation::translate(QStringLiteral("err_height_limit"), QStringLiteral("en"))
                  .replace(QStringLiteral("{limit}"), QStringLiteral("4")));
    settings().setLocale(QStringLiteral("de"));
    EXPECT_EQ(c.validationErrors().first(),
              LabelTranslation::translate(QStringLiteral("err_height_limit"), QStringLiteral("de"))
                  .replace(QStringLiteral("{limit}"), QStringLiteral("4")));
}

TEST_F(TankConfiguratorControllerTest, SizeChangesClearEveryAdjustment)
{
    TankConfiguratorController &c = controller();
    setAllAdjustments(c);
    c.setIsStainless(false);
    c.setIsOfficial(true);
    EXPECT_FALSE(adjustmentsCleared(c));
    // Writing a cell with the value it already has is no change of size.
    c.setHFull(2);
    EXPECT_FALSE(adjustmentsCleared(c));

    for (const auto &change : std::initializer_list<std::function<void()>>{
             [&] { c.setAFull(3); }, [&] { c.setAHalf(true); }, [&] { c.setBFull(5); },
             [&] { c.setBHalf(true); }, [&] { c.setHFull(3); }, [&] { c.setHHalf(true); }}) {
        setAllAdjustments(c);
        change();
        EXPECT_TRUE(adjustmentsCleared(c));
    }
}

TEST_F(TankConfiguratorControllerTest, RemembersTheTankAcrossStarts)
{
    TankConfiguratorPreferencesService::instance().saveNow(Record{3, true, 4, false, 3, true, false, true});
    const QString stored = *storedText();
    TankConfiguratorController &c = controller();

    // Before the start-up load nothing is written.
    c.setBFull(7);
    EXPECT_EQ(*storedText(), stored);

    load();
    EXPECT_EQ(c.aFull(), 3);
    EXPECT_TRUE(c.aHalf());
    EXPECT_EQ(c.bFull(), 4);
    EXPECT_FALSE(c.bHalf());
    EXPECT_EQ(c.hFull(), 3);
    EXPECT_TRUE(c.hHalf());
    EXPECT_FALSE(c.isStainless());
    EXPECT_TRUE(c.isOfficial());
    // Restoring is not a change worth writing back.
    EXPECT_EQ(*storedText(), stored);

    // After it, every change is saved and the last one wins.
    c.setAFull(5);
    c.setIsStainless(true);
    c.setHHalf(false);
    c.setBHalf(true);
    EXPECT_EQ(TankConfiguratorPreferencesService::instance().loadNow(),
              (Record{5, true, 4, true, 3, false, true, true}));

    // A fresh process starts from that record.
    TankConfiguratorController::resetInstanceForTesting();
    LocalPreferences::resetInstanceForTesting(dir_.path());
    load();
    EXPECT_EQ(controller().aFull(), 5);
    EXPECT_TRUE(controller().bHalf());
}

TEST_F(TankConfiguratorControllerTest, NothingStoredKeepsTheDefaultsUnsaved)
{
    load();
    TankConfiguratorController &c = controller();
    EXPECT_EQ(c.tankParams(), (TankParametersModel{2, 2, 2, 0, 0, 0, false, true}));
    EXPECT_FALSE(storedText());
    c.setIsOfficial(true);
    EXPECT_EQ(TankConfiguratorPreferencesService::instance().loadNow(),
              (Record{2, false, 2, false, 2, false, true, true}));
}

TEST_F(TankConfiguratorControllerTest, CountersStayInsideTheirRanges)
{
    // Each step: the axis, the action, and the size in modules it leaves.
    enum Action { plus, minus, half };
    struct Step {
        Action action;
        double size;
    };
    struct Case {
        const char *what;
        Axis axis;
        int whole;
        bool halfSet;
        QList<Step> steps;
    };
    const QList<Case> cases = {
        {"length 20", Axis::length, 20, false, {{plus, 20}, {half, 19.5}, {plus, 20}}},
        {"length 1", Axis::length, 1, false, {{minus, 0.5}, {minus, 0.5}, {half, 0.5}}},
        {"width 19.5", Axis::width, 19, true, {{half, 19}, {half, 19.5}}},
        {"height 4", Axis::height, 4, false, {{half, 3.5}, {plus, 4}, {minus, 3}}},
        {"height 1.5", Axis::height, 1, true, {{minus, 1.5}, {half, 1}}},
        {"height 2.5", Axis::height, 2, true, {{plus, 3.5}, {plus, 4}, {plus, 4}}},
        {"height 0, plus", Axis::height, 0, false, {{plus, 1}}},
        {"height 0, half", Axis::height, 0, false, {{half, 0.5}, {half, 0.5}}},
        // Minus cannot lower a height of 0, but leaves half a layer rather than no tank.
        {"height 0, minus", Axis::height, 0, false, {{minus, 0.5}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TankConfiguratorController::resetInstanceForTesting();
        TankConfiguratorController &controller = tankConfigController();
        const auto size = [&] {
            switch (c.axis) {
            case Axis::length:
                return controller.aFull() + (controller.aHalf() ? 0.5 : 0);
            case Axis::width:
                return controller.bFull() + (controller.bHalf() ? 0.5 : 0);
            case Axis::height:
                break;
            }
            return controller.hFull() + (controller.hHalf() ? 0.5 : 0);
        };
        switch (c.axis) {
        case Axis::length:
            controller.setAFull(c.whole);
            controller.setAHalf(c.halfSet);
            break;
        case Axis::width:
            controller.setBFull(c.whole);
            controller.setBHalf(c.halfSet);
            break;
        case Axis::height:
            controller.setHFull(c.whole);
            controller.setHHalf(c.halfSet);
            break;
        }
        for (const Step &step : c.steps) {
            if (step.action == plus)
                controller.incrementDimension(c.axis);
            else if (step.action == minus)
                controller.decrementDimension(c.axis);
            else
                controller.toggleHalfModule(c.axis);
            EXPECT_EQ(size(), step.size);
        }
    }
}

} // namespace

// A press of a counter tells the figures once, when every value is in place, even when it writes
// the whole count and the half flag and moves every figure; a press that changes nothing tells
// nothing; a change made outside a press is told at once, before the setter returns.
TEST_F(TankConfiguratorControllerTest, APressTellsTheFiguresOnceWithEveryValueInPlace)
{
    TankConfiguratorController &c = controller();
    c.setAFull(19);
    c.setAHalf(true);
    c.setDiscountPercent(10);
    struct Told {
        int aFull;
        bool aHalf;
        double volume;
        double lengthCm;
        double discount;
        std::optional<double> price;
    };
    QList<Told> told;
    QObject::connect(&c, &TankConfiguratorController::displayChanged, &c, [&] {
        told.append({c.aFull(), c.aHalf(), c.volumeM3(), c.lengthCm(), c.discountPercent(), c.displayPriceInclVat()});
    });

    // 19.5 modules up to 20: the whole count, then the half flag, then the adjustments cleared.
    c.incrementDimension(Axis::length);
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told[0].aFull, 20);
    EXPECT_FALSE(told[0].aHalf);
    EXPECT_EQ(told[0].volume, c.volumeM3());
    EXPECT_EQ(told[0].lengthCm, c.lengthCm());
    EXPECT_EQ(told[0].discount, 0);
    EXPECT_EQ(told[0].price, c.displayPriceInclVat());

    told.clear();
    c.incrementDimension(Axis::length); // at the top already
    EXPECT_TRUE(told.isEmpty());
    c.toggleHalfModule(Axis::width);
    c.decrementDimension(Axis::height);
    EXPECT_EQ(told.size(), 2);

    // Outside a press: told at once, possibly once per figure that moved.
    told.clear();
    c.setIsStainless(!c.isStainless());
    ASSERT_FALSE(told.isEmpty());
    EXPECT_EQ(told.last().price, c.displayPriceInclVat());

    // Groups nest: only the outermost one's end tells.
    told.clear();
    {
        const TankConfiguratorController::ChangeGroup outer(c);
        {
            const TankConfiguratorController::ChangeGroup inner(c);
            c.setIsOfficial(!c.isOfficial());
        }
        EXPECT_TRUE(told.isEmpty());
        c.incrementDimension(Axis::width);
        EXPECT_TRUE(told.isEmpty());
    }
    EXPECT_EQ(told.size(), 1);
}
