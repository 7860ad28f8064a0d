#include "core/localization/label_translation.h"
#include "core/stores/app_settings.h"
#include "core/stores/local_preferences.h"
#include "features/calculator/controllers/tank_configurator_controller.h"
#include "features/calculator/domain/thickness_rules_resolver.h"
#include "features/offers/controllers/create_offer_controller.h"
#include "features/offers/controllers/edit_offer_controller.h"
#include "features/offers/controllers/offer_price_adjustment_snapshot.h"
#include "features/offers/controllers/price_adjustment_state.h"
#include "features/offers/domain/offers_errors.h"
#include "features/offers/services/parts/pdf_formats.h"
#include "features/offers/utils/offer_document_totals.h"
#include "features/offers/utils/offer_staff_price_floor.h"

#include <QCoroTask>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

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

// A figure as an English offer document prints it, read back as whole cents.
qint64 printedCents(const QString &currency, double amount)
{
    QString text = PdfFormats::formatPrice(currency, QStringLiteral("en"), amount);
    text.truncate(text.indexOf(QLatin1Char(' ')));
    text.remove(QLatin1Char(',')).remove(QLatin1Char('.'));
    bool ok = false;
    const qint64 cents = text.toLongLong(&ok);
    EXPECT_TRUE(ok) << text.toStdString();
    return cents;
}

// What the document of `offer` prints adds up: unit price × quantity = amount = subtotal (no
// operational cost here), subtotal + VAT = grand total (the subtotal alone when VAT-free), and
// the grand total is the one the contract text quotes.
void expectPrintedFiguresAddUp(const Offer &offer, double vatRate, const std::string &trace)
{
    SCOPED_TRACE(trace);
    const OfferDocumentTotals totals = OfferDocumentTotals::of(offer, vatRate);
    const QString &currency = offer.currency;
    const qint64 unit = printedCents(currency, totals.unitPrice);
    const qint64 amount = printedCents(currency, totals.amount);
    const qint64 subtotal = printedCents(currency, totals.subtotal);
    const qint64 vat = printedCents(currency, totals.vat);
    const qint64 total = printedCents(currency, totals.grandTotal);
    EXPECT_EQ(totals.quantity, offer.quantity);
    EXPECT_EQ(unit * totals.quantity, amount);
    EXPECT_EQ(amount, subtotal);
    EXPECT_EQ(subtotal + vat, total);
    if (offer.isVatFree)
        EXPECT_EQ(vat, 0);
    else
        EXPECT_EQ(total, printedCents(currency, offer.priceInclVat)) << "the total with VAT is the stored one";
    EXPECT_EQ(PdfFormats::formatPdfFields(QStringLiteral("en"), offer, offer.toTankParameters(), vatRate).grandTotal,
              PdfFormats::formatPrice(currency, QStringLiteral("en"), totals.grandTotal));
}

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
    // A euro tank is 260.4166... and is kept as 260.42; two of them 520.84. With VAT the two are
    // exactly 625.00, rounded once from the exact price, not from the rounded 520.84.
    const Row rows[] = {
        {"TL", false, 25000, 30000, std::nullopt},
        {"USD", false, 625, 750, 40.0},
        {"EUR", false, 520.84, 625.00, 48.0},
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
        // The stored unit price is in cents of the offer's currency: at most half a cent below.
        const double rate = offer.exchangeRate.value_or(1.0);
        EXPECT_GE((offer.priceExclVat / offer.quantity + 0.005) * rate + 1e-9,
                  *OfferStaffPriceFloor::floorTlForCurrentUser())
            << "round " << round;
        ASSERT_NO_THROW(OfferStaffPriceFloor::assertOfferAllowed(offer)) << "round " << round;
        state.closePage();
    }
}

// Random offers as the form builds them (1 to 999 tanks, lira, dollars and euros, a few VAT
// rates and exchange rates), and the same prices as offers stored before prices were kept in
// cents: every document's figures add up to the cent.
TEST_F(CreateOfferControllerTest, TenThousandRandomOffersPrintFiguresThatAddUp)
{
    asManager(true);
    QRandomGenerator random(38);
    const QStringList currencies{QStringLiteral("TL"), QStringLiteral("USD"), QStringLiteral("EUR")};
    const double vatRates[] = {20, 18, 10, 8, 1};
    for (int round = 0; round < 10000; ++round) {
        if (round % 500 == 0) {
            settings().bindableUsdRate().setValue(random.bounded(30000, 50000) / 1000.0);
            settings().bindableEurRate().setValue(random.bounded(35000, 60000) / 1000.0);
            settings().bindableKdvRate().setValue(vatRates[random.bounded(5)]);
        }
        const double unitTl = random.bounded(1000, 4000000) + random.generateDouble();
        const QString currency = currencies.at(random.bounded(3));
        const qint64 quantity = random.bounded(1, 1000);
        const bool vatFree = random.bounded(8) == 0;
        const std::string trace = "round " + std::to_string(round);

        const CreateOfferController controller(unitTl);
        const Offer offer = controller.buildOffer(params(currency, quantity, vatFree));
        const double kdvRate = settings().kdvRate();
        // A new offer prints the firm's rate and exactly the prices it stores.
        ASSERT_EQ(OfferDocumentTotals::documentVatRate(offer, kdvRate), kdvRate) << trace;
        EXPECT_EQ(printedCents(currency, OfferDocumentTotals::of(offer, kdvRate).amount),
                  printedCents(currency, offer.priceExclVat)) << trace;
        expectPrintedFiguresAddUp(offer, kdvRate, trace);

        Offer old = offer;
        old.priceExclVat = controller.priceExclVatForCurrency(currency) * double(quantity);
        old.priceInclVat = old.priceExclVat * (1.0 + kdvRate / 100.0);
        expectPrintedFiguresAddUp(old, OfferDocumentTotals::documentVatRate(old, kdvRate), trace + " (old)");
        if (HasFailure())
            return;
    }
}

// The price adjustment page hands over a manual price or an amount typed in one currency, and
// the create-offer form then switches to another: the offer must reopen for a pricing edit at
// the price it was made with.
TEST_F(CreateOfferControllerTest, AManualPriceOrAmountThenACurrencyChangeReopensAtTheSamePrice)
{
    asManager(true);
    settings().bindableUsdRate().setValue(40.37);
    settings().bindableEurRate().setValue(47.91);
    const QStringList currencies{QStringLiteral("TL"), QStringLiteral("USD"), QStringLiteral("EUR")};
    settings().setLocale(QStringLiteral("en"));
    QRandomGenerator random(63);
    for (int round = 0; round < 63; ++round) {
        const int from = random.bounded(3);
        const QString typedIn = currencies.at(from);
        const QString offerCurrency = currencies.at((from + 1 + random.bounded(2)) % 3);
        const int kind = round % 3;
        const std::string trace = "round " + std::to_string(round) + " kind " + std::to_string(kind) + " "
                                + typedIn.toStdString() + " -> " + offerCurrency.toStdString();
        SCOPED_TRACE(trace);

        tankConfigController().resetPriceAdjustments();
        settings().setDisplayCurrency(typedIn);
        PriceAdjustmentState page;
        const double base = page.resolveManualBasePriceDisplay(typedIn) * page.vatFactor();
        const QString typed = QString::number(base * (0.6 + random.generateDouble() * 0.8), 'f', 2);
        const QString amount = QString::number(base * random.generateDouble() * 0.3, 'f', 2);
        // A manual price below or above the base, a discount amount or an extra amount.
        switch (kind) {
        case 0: page.setManualPriceText(typed); break;
        case 1: page.setDiscountAmountText(amount); break;
        default: page.setAmountText(amount); break;
        }
        ASSERT_TRUE(page.canConfirm());
        const PriceAdjustmentPreview preview = page.calculatePreviewPrices();
        page.applyTempPricingToConfigurator();
        const CreateOfferController controller(preview.finalPriceTl);
        // The form's currency toggle sets the application's display currency.
        settings().bindableDisplayCurrency().setValue(offerCurrency);
        const Offer offer = controller.buildOffer(params(offerCurrency, random.bounded(1, 1000)));

        tankConfigController().resetPriceAdjustments();
        QCoro::waitFor(EditOfferController::prepareEditSession(offer));
        PriceAdjustmentState edit(PriceAdjustmentMode::editOffer);
        const PriceAdjustmentPreview reopened = edit.calculatePreviewPrices();
        edit.applyTempPricingToConfigurator();
        const Offer saved = EditOfferController::buildUpdatedOffer(offer, std::nullopt, reopened.exclVat, reopened.inclVat);
        EXPECT_EQ(saved.currency, offerCurrency);
        EXPECT_EQ(saved.priceExclVat, offer.priceExclVat);
        EXPECT_EQ(saved.priceInclVat, offer.priceInclVat);
        // Saved again unchanged, the snapshot stays what it was.
        EXPECT_NEAR(saved.discountPercent, offer.discountPercent, 1e-9);
        EXPECT_NEAR(saved.additionalMarginPercent, offer.additionalMarginPercent, 1e-9);
        EXPECT_NEAR(saved.discountAmountInclVat, offer.discountAmountInclVat, 1e-9);
        EXPECT_NEAR(saved.additionalAmountInclVat, offer.additionalAmountInclVat, 1e-9);
        if (HasFailure())
            return;
    }
}

// No road stores a price that is not a number, a manager's included.
TEST_F(CreateOfferControllerTest, APriceThatIsNotANumberIsRefusedForEveryone)
{
    asManager(true);
    settings().bindableUsdRate().setValue(40);
    const double notNumbers[] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
    for (const double price : notNumbers) {
        EXPECT_THROW(CreateOfferController(price).buildOffer(params(QStringLiteral("USD"), 2)),
                     OfferPriceNotFiniteException);
        const Offer stored = CreateOfferController(1000).buildOffer(params(QStringLiteral("TL"), 1));
        EXPECT_THROW(EditOfferController::buildUpdatedOffer(stored, std::nullopt, price, 1200), OfferPriceNotFiniteException);
        EXPECT_THROW(EditOfferController::buildUpdatedOffer(stored, std::nullopt, 1000, price), OfferPriceNotFiniteException);
    }
    // A finite price too large to take VAT on.
    EXPECT_THROW(CreateOfferController(std::numeric_limits<double>::max()).buildOffer(params(QStringLiteral("TL"), 999)),
                 OfferPriceNotFiniteException);
    EXPECT_EQ(QString::fromLatin1(OfferPriceNotFiniteException().translationKey()),
              QStringLiteral("offer_price_not_a_number"));
}

} // namespace
