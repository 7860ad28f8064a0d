#include "core/localization/label_translation.h"
#include "core/stores/app_settings.h"
#include "core/stores/local_preferences.h"
#include "features/calculator/controllers/tank_configurator_controller.h"
#include "features/calculator/services/thickness_rules_resolver.h"
#include "features/offers/controllers/create_offer_controller.h"
#include "features/offers/controllers/offer_price_adjustment_snapshot.h"
#include "features/offers/controllers/price_adjustment_state.h"
#include "features/offers/offers_errors.h"
#include "features/offers/utils/offer_staff_price_floor.h"

#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace features;
using namespace features::offers;
using features::calculator::tankConfigController;

namespace {

// The default tank (2 x 2 x 2 stainless) at the default rates costs 106,572.2768 lira; with the
// 25 % margin of no tiers its base is 133,215.346 lira, 159,858.4152 with VAT.
constexpr double kCostTl = 106572.2768;
constexpr double kBaseTl = kCostTl * 1.25;
constexpr double kBaseInclVatTl = kBaseTl * 1.2;

// The configurator and the settings on a temporary preference store, without a back end: the
// device's manager flag decides who is exempt from the staff floor.
class CreateOfferControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        core::LocalPreferences::resetInstanceForTesting(dir_.path());
        core::AppSettings::resetInstanceForTesting();
        calculator::TankConfiguratorController::resetInstanceForTesting();
        CreateOfferController::setHooks({});
    }
    void TearDown() override
    {
        CreateOfferController::setHooks({});
        calculator::TankConfiguratorController::resetInstanceForTesting();
        core::AppSettings::resetInstanceForTesting();
        core::LocalPreferences::resetInstanceForTesting();
    }

    static core::AppSettings &settings() { return core::AppSettings::instance(); }
    static void asManager(bool manager) { settings().bindableIsManager().setValue(manager); }

    static CreateOfferParams params(const QString &currency, qint64 quantity, bool vatFree = false)
    {
        CreateOfferParams p;
        p.offerNumber = QStringLiteral("18CC251F400");
        p.customerTitle = QStringLiteral("  Acme Su  ");
        p.city = QStringLiteral(" Izmir ");
        p.contactName = QStringLiteral(" Deniz ");
        p.contactPhone = QStringLiteral("+905551112233");
        p.currency = currency;
        p.isVatFree = vatFree;
        p.paymentType = QStringLiteral("30 GÜN VADELİ ÇEK");
        p.quantity = quantity;
        p.specialNotes = QStringLiteral(" Roof hatch ");
        return p;
    }

    QTemporaryDir dir_;
};

TEST_F(CreateOfferControllerTest, PricesPerUnitAndQuantityInTheOfferCurrency)
{
    asManager(true);
    settings().bindableUsdRate().setValue(40.004);
    settings().bindableEurRate().setValue(48);
    struct Row {
        const char *currency;
        bool vatFree;
        double exclVat;
        double inclVat;
        std::optional<double> rate;
    };
    // 12,500 lira a tank, two tanks, VAT 20 %; the dollar rate is used with two decimals: 40.00.
    const Row rows[] = {
        {"TL", false, 25000, 30000, std::nullopt},
        {"USD", false, 625, 750, 40.0},
        {"EUR", false, 12500.0 / 48 * 2, 12500.0 / 48 * 2 * 1.2, 48.0},
        // VAT-free offers keep the VAT-inclusive figure all the same.
        {"TL", true, 25000, 30000, std::nullopt},
    };
    const CreateOfferController controller(12500);
    for (const Row &row : rows) {
        const Offer offer = controller.buildOffer(params(QString::fromLatin1(row.currency), 2, row.vatFree));
        EXPECT_DOUBLE_EQ(offer.priceExclVat, row.exclVat) << row.currency;
        EXPECT_DOUBLE_EQ(offer.priceInclVat, row.inclVat) << row.currency;
        EXPECT_EQ(offer.exchangeRate, row.rate) << row.currency;
        EXPECT_EQ(offer.currency, QString::fromLatin1(row.currency));
        EXPECT_EQ(offer.isVatFree, row.vatFree);
    }
    EXPECT_DOUBLE_EQ(controller.priceExclVatForCurrency(QStringLiteral("USD")), 312.5);
    EXPECT_DOUBLE_EQ(controller.priceExclVatForCurrency(QStringLiteral("GBP")), 12500);
}

TEST_F(CreateOfferControllerTest, TheRecordTakesTheTankAndTheFormsTrimmedTexts)
{
    asManager(true);
    auto &c = tankConfigController();
    c.setAFull(3);
    c.setAHalf(true);
    c.setHHalf(true);
    c.setIsOfficial(true);
    // After the size: a size change clears the adjustments.
    c.setIsShippingExcluded(true);
    c.setPaymentTypeAdjustmentPercent(2.5);
    c.setDiscountPercent(5);

    const Offer offer = CreateOfferController(200000).buildOffer(params(QStringLiteral("TL"), 1));
    EXPECT_EQ(offer.id, QStringLiteral("18CC251F400"));
    EXPECT_EQ(offer.offerNumber, offer.id);
    EXPECT_EQ(offer.customerTitle, QStringLiteral("Acme Su"));
    EXPECT_EQ(offer.city, QStringLiteral("Izmir"));
    EXPECT_EQ(offer.contactName, QStringLiteral("Deniz"));
    EXPECT_EQ(offer.specialNotes, QStringLiteral("Roof hatch"));
    EXPECT_EQ((QList<qint64>{offer.aFull, offer.aHalf, offer.bFull, offer.bHalf, offer.hFull, offer.hHalf}),
              (QList<qint64>{3, 1, 2, 0, 2, 1}));
    EXPECT_TRUE(offer.isStainless);
    EXPECT_TRUE(offer.isOfficial);
    EXPECT_TRUE(offer.hasModuleConfiguration);
    EXPECT_DOUBLE_EQ(offer.volume, c.volumeM3());
    EXPECT_EQ(offer.thicknessSnapshot,
              calculator::ThicknessRulesResolver::resolve(2, 1, true, true, settings().thicknessRules(), c.volumeM3()));
    EXPECT_TRUE(offer.isShippingExcluded);
    EXPECT_FALSE(offer.isAssemblyExcluded);
    EXPECT_EQ(offer.paymentType, QStringLiteral("30 GÜN VADELİ ÇEK"));
    EXPECT_DOUBLE_EQ(offer.paymentTypeAdjustmentPercent, 2.5);
    EXPECT_DOUBLE_EQ(offer.discountPercent, 5);
    EXPECT_FALSE(offer.isRevision);
    EXPECT_EQ(offer.revisionNumber, 1);
    EXPECT_TRUE(offer.visibleToUserIds.isEmpty());
    // Nobody is signed in.
    EXPECT_FALSE(offer.createdByUserId.has_value());
    EXPECT_TRUE(offer.date.isValid());
}

TEST_F(CreateOfferControllerTest, TheMaterialIsStoredInTheLanguageOfTheMomentOfCreation)
{
    asManager(true);
    settings().setLocale(QStringLiteral("de"));
    const Offer german = CreateOfferController(200000).buildOffer(params(QStringLiteral("TL"), 1));
    EXPECT_EQ(german.material, QStringLiteral("Edelstahlblech (AISI 304)"));
    settings().setLocale(QStringLiteral("tr"));
    tankConfigController().setIsStainless(false);
    EXPECT_EQ(CreateOfferController::offerMaterialLabel(false), QStringLiteral("Galvaniz Sac"));
    EXPECT_EQ(german.material, QStringLiteral("Edelstahlblech (AISI 304)"));
}

TEST_F(CreateOfferControllerTest, FormReadingAndValidators)
{
    EXPECT_EQ(CreateOfferController::readQuantity(QStringLiteral("3")), 3);
    EXPECT_EQ(CreateOfferController::readQuantity(QStringLiteral(" 2 ")), 2);
    for (const char *unreadable : {"", "abc", "2.5", "1e3"})
        EXPECT_EQ(CreateOfferController::readQuantity(QString::fromLatin1(unreadable)), 1) << unreadable;
    EXPECT_EQ(CreateOfferController::readOfferNumber(QStringLiteral("  "), QStringLiteral("ABC")), QStringLiteral("ABC"));
    EXPECT_EQ(CreateOfferController::readOfferNumber(QStringLiteral(" X1 "), QStringLiteral("ABC")), QStringLiteral("X1"));

    EXPECT_EQ(CreateOfferController::validateCity(QStringLiteral("  ")), QStringLiteral("create_offer_city_required"));
    EXPECT_EQ(CreateOfferController::validateCity(QStringLiteral("Izmir")), std::nullopt);
    EXPECT_EQ(CreateOfferController::validateCustomerTitle(QString()), QStringLiteral("create_offer_customer_title_required"));
    EXPECT_EQ(CreateOfferController::validateCustomerTitle(QStringLiteral("Acme")), std::nullopt);

    // The payment type: the configurator's, else the first configured, else none.
    EXPECT_EQ(CreateOfferController::initialPaymentType(), QStringLiteral("SİPARİŞTE PEŞİN OLARAK"));
    tankConfigController().setPaymentType(QStringLiteral("KREDİ KARTI TEK ÇEKİM"));
    EXPECT_EQ(CreateOfferController::initialPaymentType(), QStringLiteral("KREDİ KARTI TEK ÇEKİM"));
    tankConfigController().setPaymentType(QString());
    settings().bindablePaymentTypes().setValue({});
    EXPECT_EQ(CreateOfferController::initialPaymentType(), QString());
    EXPECT_EQ(CreateOfferController::initialCurrency(), QStringLiteral("TL"));

    // Until the PDF and discount request work installs them, their actions stay hidden.
    EXPECT_FALSE(CreateOfferController::canPreviewOfferPdf());
    EXPECT_FALSE(CreateOfferController::canCreateWithDiscountRequest(auth::AppUser(QStringLiteral("u"), QStringLiteral("U"), QStringLiteral("u@x.test"))));
}

TEST_F(CreateOfferControllerTest, AManualPriceIsKeptAsTheDiscountOrMarginItMeans)
{
    auto &c = tankConfigController();
    ASSERT_NEAR(OfferPriceAdjustmentSnapshot::basePriceInclVatDisplay(), kBaseInclVatTl, 1e-6);
    using Pair = OfferPriceAdjustmentSnapshot::Pair;
    struct Row {
        double manualFraction; // of the base incl. VAT (13,200 / 15,000 = 0.88)
        double discountPercent;
        double marginPercent;
    };
    const Row rows[] = {{0.88, 12, 0}, {1.10, 0, 10}, {1.0, 0, 0}};
    for (const Row &row : rows) {
        c.setManualPriceInclVat(kBaseInclVatTl * row.manualFraction);
        // A manual price outranks whatever else the configurator still holds.
        c.setDiscountPercent(3);
        c.setAdditionalAmountInclVat(50);
        const Pair discount = OfferPriceAdjustmentSnapshot::captureDiscount(QStringLiteral("TL"));
        const Pair margin = OfferPriceAdjustmentSnapshot::captureMargin(QStringLiteral("TL"));
        EXPECT_EQ(discount.amountInclVat, 0);
        EXPECT_NEAR(discount.percent, row.discountPercent, 1e-9) << row.manualFraction;
        EXPECT_EQ(margin.amountInclVat, 0);
        EXPECT_NEAR(margin.percent, row.marginPercent, 1e-9) << row.manualFraction;
    }

    // Excluded services and the payment adjustment change the base the manual price is read
    // against: shipping off at cost, then +10 %.
    c.setIsShippingExcluded(true);
    c.setPaymentTypeAdjustmentPercent(10);
    const double base = (kBaseTl - c.shippingCostTl()) * 1.1 * 1.2;
    c.setManualPriceInclVat(base * 0.9);
    EXPECT_NEAR(OfferPriceAdjustmentSnapshot::captureDiscount(QStringLiteral("TL")).percent, 10, 1e-9);
}

TEST_F(CreateOfferControllerTest, AmountsMoveToTheOfferCurrencyAndPercentsStayAsTheyAre)
{
    settings().bindableUsdRate().setValue(40);
    settings().bindableEurRate().setValue(48);
    settings().setDisplayCurrency(QStringLiteral("USD"));
    auto &c = tankConfigController();
    c.setDiscountAmountInclVat(120);
    using Pair = OfferPriceAdjustmentSnapshot::Pair;
    // 120 dollars with VAT on a euro offer: 120 x 40 / 48.
    EXPECT_EQ(OfferPriceAdjustmentSnapshot::captureDiscount(QStringLiteral("EUR")), (Pair{100, 0}));
    EXPECT_EQ(OfferPriceAdjustmentSnapshot::captureDiscount(QStringLiteral("USD")), (Pair{120, 0}));
    EXPECT_NEAR(OfferPriceAdjustmentSnapshot::captureDiscount(QStringLiteral("TL")).amountInclVat, 4800, 1e-9);
    EXPECT_EQ(OfferPriceAdjustmentSnapshot::captureMargin(QStringLiteral("EUR")), (Pair{0, 0}));

    c.setDiscountAmountInclVat(0);
    c.setDiscountPercent(7);
    c.setAdditionalAmountInclVat(24);
    EXPECT_EQ(OfferPriceAdjustmentSnapshot::captureDiscount(QStringLiteral("EUR")), (Pair{0, 7}));
    EXPECT_EQ(OfferPriceAdjustmentSnapshot::captureMargin(QStringLiteral("EUR")), (Pair{20, 0}));
    c.setAdditionalAmountInclVat(0);
    c.setAdditionalMarginPercent(4);
    EXPECT_EQ(OfferPriceAdjustmentSnapshot::captureMargin(QStringLiteral("TL")), (Pair{0, 4}));

    EXPECT_DOUBLE_EQ(OfferPriceAdjustmentSnapshot::convertInclVatAmount(QStringLiteral("TL"), QStringLiteral("USD"), 0), 0);
    EXPECT_DOUBLE_EQ(OfferPriceAdjustmentSnapshot::convertInclVatAmount(QStringLiteral("EUR"), QStringLiteral("EUR"), 5), 5);
    EXPECT_DOUBLE_EQ(OfferPriceAdjustmentSnapshot::convertInclVatAmount(QStringLiteral("USD"), QStringLiteral("TL"), 5000), 200000);
}

TEST_F(CreateOfferControllerTest, AStaffPriceBelowTheFloorIsRefusedWhenBuilt)
{
    asManager(false);
    auto &c = tankConfigController();
    // Formula prices: the floor is the cost.
    EXPECT_THROW(CreateOfferController(kCostTl - 1).buildOffer(params(QStringLiteral("TL"), 1)),
                 OfferPriceBelowStaffFloorException);
    EXPECT_NO_THROW(CreateOfferController(kCostTl).buildOffer(params(QStringLiteral("TL"), 1)));
    // With a manual price in force, also no lower than the base less the tier's 20 %: with
    // +10 % for the payment type that is 117,229.88 lira, above the cost.
    c.setPaymentTypeAdjustmentPercent(10);
    c.setManualPriceInclVat(1);
    const double manualFloor = kBaseTl * 1.1 * 0.8;
    ASSERT_EQ(OfferStaffPriceFloor::floorTlForCurrentUser(), std::optional<double>(manualFloor));
    EXPECT_THROW(CreateOfferController(manualFloor - 1).buildOffer(params(QStringLiteral("TL"), 1)),
                 OfferPriceBelowStaffFloorException);
    EXPECT_NO_THROW(CreateOfferController(manualFloor).buildOffer(params(QStringLiteral("USD"), 3)));

    // A manager is exempt.
    asManager(true);
    EXPECT_FALSE(OfferStaffPriceFloor::floorTlForCurrentUser().has_value());
    EXPECT_NO_THROW(CreateOfferController(1).buildOffer(params(QStringLiteral("TL"), 1)));
    EXPECT_EQ(QString::fromLatin1(OfferPriceBelowStaffFloorException().translationKey()),
              QStringLiteral("offer_price_below_staff_floor"));
}

// Whatever a staff user does on the price adjustment page within its rules, the price it
// confirms is one the save accepts, and that price is never below the floor.
TEST_F(CreateOfferControllerTest, EveryPriceTheStaffPageConfirmsIsAcceptedAndAtLeastTheFloor)
{
    asManager(false);
    settings().bindableUsdRate().setValue(40.37);
    settings().bindableEurRate().setValue(47.91);
    QRandomGenerator random(20261214);
    const QStringList currencies{QStringLiteral("TL"), QStringLiteral("USD"), QStringLiteral("EUR")};
    for (int round = 0; round < 200; ++round) {
        settings().setDisplayCurrency(currencies.at(random.bounded(3)));
        auto &c = tankConfigController();
        c.resetPriceAdjustments();
        PriceAdjustmentState state;
        state.setShippingExcluded(random.bounded(2) == 1);
        state.setAssemblyExcluded(random.bounded(2) == 1);
        state.onPaymentTypeSelected(QStringLiteral("P%1").arg(round), random.bounded(-15, 16));
        const double base = state.resolveManualBasePriceDisplay(state.displayCurrency()) * state.vatFactor();
        switch (random.bounded(5)) {
        case 0: state.onDiscountPercentActivated(random.bounded(0, 41)); break;
        case 1: state.setDiscountAmountText(QString::number(random.bounded(0, int(base)))); break;
        case 2: state.onAdditionalMarginActivated(random.bounded(0, 30)); break;
        case 3: state.setAmountText(QString::number(random.bounded(0, 5000))); break;
        default: state.setManualPriceText(QString::number(random.bounded(1, int(base * 1.3)))); break;
        }
        if (!state.canConfirm())
            continue;
        const PriceAdjustmentPreview preview = state.calculatePreviewPrices();
        state.applyTempPricingToConfigurator();
        const CreateOfferController controller(preview.finalPriceTl);
        const QString currency = currencies.at(random.bounded(3));
        Offer offer;
        ASSERT_NO_THROW(offer = controller.buildOffer(params(currency, random.bounded(1, 4)))) << "round " << round;
        const double rate = offer.exchangeRate.value_or(1.0);
        EXPECT_GE(offer.priceExclVat / offer.quantity * rate + 0.005, *OfferStaffPriceFloor::floorTlForCurrentUser())
            << "round " << round;
        state.closePage();
    }
}

} // namespace
