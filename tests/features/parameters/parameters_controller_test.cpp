/*
 * Exercises the parameters form controller over a local settings store, mostly by typing texts and
 * then reading the controller and the store. The controller fills its texts from the store when it
 * is built, so each test prepares the store first and creates the controller afterwards. Typed
 * texts stay in the controller until a save parses, checks and writes them, and lists and
 * thickness rules go through working copies in the same way. Whether something counts as a change
 * is judged against the store.
 */
#include "core/models/volume_pricing_tier.h"
#include "features/calculator/services/thickness_rules_validator.h"
#include "features/parameters/controllers/parameters_controller.h"
#include "tests/core/support/settings_store_fixture.h"

using namespace features;
using namespace features::parameters;

namespace {

using Field = ParametersController::Field;

// A controller over a settings store of its own, without the back end unless a test asks.
class ParametersControllerTest : public SettingsStoreFixture {
protected:
    // Turkish is set before any controller exists, because the expected texts depend on it: a dot
    // groups thousands and a comma marks decimals.
    void SetUp() override
    {
        SettingsStoreFixture::SetUp();
        settings().setLocale(QStringLiteral("tr"));
    }
};

TEST_F(ParametersControllerTest, FillsTheTextsInTheLanguageAndStartsWithoutChanges)
{
    ParametersController controller;
    EXPECT_EQ(controller.text(Field::FullModuleWidth), QStringLiteral("1.080"));
    EXPECT_EQ(controller.text(Field::HalfModuleWidth), QStringLiteral("540"));
    EXPECT_EQ(controller.text(Field::HalfModuleLength), QStringLiteral("1.080"));
    EXPECT_EQ(controller.text(Field::KdvRate), QStringLiteral("20"));
    EXPECT_EQ(controller.text(Field::UsdRate), QStringLiteral("46,00"));
    EXPECT_FALSE(controller.hasValidChanges());

    // There is no lasting edited mark: 18 differs from the stored 20, and typing 20 again removes
    // the change.
    controller.setText(Field::KdvRate, QStringLiteral("18"));
    EXPECT_TRUE(controller.hasValidChanges());
    controller.setText(Field::KdvRate, QStringLiteral("20"));
    EXPECT_FALSE(controller.hasValidChanges()) << "back to the stored values";
}

TEST_F(ParametersControllerTest, ValidatesEachTextOfTheForm)
{
    struct Case {
        const char *what;
        Field field;
        QString text;
        bool hasValidChanges;
    };
    // hasValidChanges is false for an unchanged form as well as for an invalid one. Each text here
    // differs from the stored value, so false can only mean that the text was rejected.
    const QList<Case> cases = {
        {"VAT 0 is a valid change here", Field::KdvRate, QStringLiteral("0"), true},
        {"full width 0", Field::FullModuleWidth, QStringLiteral("0"), false},
        {"cleared full length", Field::FullModuleLength, QString(), false},
        {"not a number", Field::UsdRate, QStringLiteral("abc"), false},
        {"negative EUR", Field::EurRate, QStringLiteral("-1"), false},
        {"English notation in Turkish", Field::FullModuleWidth, QStringLiteral("1,200.5"), false},
        {"a new width", Field::FullModuleWidth, QStringLiteral("1.200"), true},
    };
    for (const Case &c : cases) {
        // A new controller per case keeps a rejected text from blocking the cases after it.
        ParametersController controller;
        controller.setText(c.field, c.text);
        EXPECT_EQ(controller.hasValidChanges(), c.hasValidChanges) << c.what;
    }
}

// The half length is never typed here; it copies the full length, including the cleared text, so
// the two cannot drift apart.
TEST_F(ParametersControllerTest, TheHalfLengthFollowsTheFullLength)
{
    ParametersController controller;
    controller.setText(Field::FullModuleLength, QString());
    EXPECT_EQ(controller.text(Field::HalfModuleLength), QString());
    EXPECT_FALSE(controller.hasValidChanges());
    controller.setText(Field::FullModuleLength, QStringLiteral("1.500"));
    EXPECT_EQ(controller.text(Field::HalfModuleLength), QStringLiteral("1.500"));
}

// Texts that parse are read in the old language and written in the new one: 1.200 is 1200 in
// Turkish and becomes 1,200, where English would have read the old text as 1.2. A text that does
// not parse has no number to reformat and stays as typed.
TEST_F(ParametersControllerTest, ALanguageChangeReformatsNumbersAndLeavesTheRestAsTyped)
{
    ParametersController controller;
    controller.setText(Field::FullModuleWidth, QStringLiteral("1.200"));
    controller.setText(Field::HalfModuleWidth, QStringLiteral("5x0"));
    controller.setText(Field::UsdRate, QStringLiteral("47,5"));
    settings().setLocale(QStringLiteral("en"));
    EXPECT_EQ(controller.text(Field::FullModuleWidth), QStringLiteral("1,200"));
    EXPECT_EQ(controller.text(Field::FullModuleLength), QStringLiteral("1,080"));
    EXPECT_EQ(controller.text(Field::HalfModuleLength), QStringLiteral("1,080"));
    EXPECT_EQ(controller.text(Field::HalfModuleWidth), QStringLiteral("5x0"));
    EXPECT_EQ(controller.text(Field::UsdRate), QStringLiteral("47.50"));
    // Width and USD rate are valid changes, yet one invalid field is enough to hold back the whole
    // form.
    EXPECT_FALSE(controller.hasValidChanges()) << "the half width still does not parse";
}

// Putting back the very text the form was filled with still gives a change, so the comparison
// cannot be between texts. The stored 18.4 is shown as 18, and 18 is a different number.
TEST_F(ParametersControllerTest, StoredValuesFinerThanTheirTextsCountAsChanges)
{
    AppSettings::DimensionAndRateParameters stored;
    stored.kdvRate = 18.4;
    stored.halfModuleLength = 900;
    // This save has to finish before the controller is built, or the form would be filled from the
    // old values.
    resultOf(settings().saveDimensionAndRateParameters(stored));
    ParametersController controller;
    EXPECT_EQ(controller.text(Field::KdvRate), QStringLiteral("18"));
    controller.setText(Field::KdvRate, QStringLiteral("18"));
    EXPECT_TRUE(controller.hasValidChanges());
}

// One typed length is written to both length settings, and 46,127 is rounded to two decimals as
// 46.13. The width was not touched and keeps its stored value.
TEST_F(ParametersControllerTest, SavingStoresTheHalfLengthAsTheFullLengthAndRoundsTheRates)
{
    ParametersController controller;
    controller.setText(Field::FullModuleLength, QStringLiteral("1.250"));
    controller.setText(Field::UsdRate, QStringLiteral("46,127"));
    ASSERT_TRUE(controller.hasValidChanges());
    const OrganizationSettingsSaveResult result = resultOf(controller.saveParameters());
    EXPECT_FALSE(result.failed());
    EXPECT_EQ(settings().fullModuleLength(), 1250);
    EXPECT_EQ(settings().halfModuleLength(), 1250);
    EXPECT_DOUBLE_EQ(settings().usdRate(), 46.13);
    EXPECT_EQ(settings().fullModuleWidth(), 1080);
}

TEST_F(ParametersControllerTest, ARefreshedRateIsReadBack)
{
    ParametersController controller;
    // Changes the store behind the controller's back, as a rate refresh would. The open form shows
    // the new rate only after syncExchangeRateFields, and since text and store then agree, nothing
    // is left to save.
    settings().bindableUsdRate().setValue(48.25);
    controller.syncExchangeRateFields();
    EXPECT_EQ(controller.text(Field::UsdRate), QStringLiteral("48,25"));
    EXPECT_FALSE(controller.hasValidChanges());
}

// The new list is handed to the persist call rather than set beforehand; the controller adopts it
// as its working copy when the write succeeds.
TEST_F(ParametersControllerTest, ListsBecomeTheWorkingCopyOnceWritten)
{
    ParametersController controller;
    QList<PaymentTypeConfig> types = controller.tempPaymentTypes();
    types.append(PaymentTypeConfig(QStringLiteral("Kart 3 taksit"), 4));
    resultOf(controller.persistPaymentTypes(types));
    EXPECT_EQ(controller.tempPaymentTypes(), types);
    EXPECT_EQ(settings().paymentTypes(), types);

    const QStringList stages = {QStringLiteral("Kesim"), QStringLiteral("Kaynak")};
    resultOf(controller.persistProductionStages(stages));
    EXPECT_EQ(controller.tempProductionStages(), stages);
    EXPECT_EQ(settings().productionStages(), stages);
}

TEST_F(ParametersControllerTest, InvalidTierListsAreNotWritten)
{
    const QList<VolumePricingTier> stored = settings().volumePricingTiers();
    ParametersController controller;
    QList<VolumePricingTier> eleven;
    // These start at 0 and rise in steps of 10 up to 100, so the number of tiers is what is wrong
    // with them. Empty ids are no obstacle, as the valid list below has one too.
    for (int i = 0; i < 11; ++i)
        eleven.append(VolumePricingTier(QString(), i * 10, 20, 5));
    // The second list has a single tier from 5 m³, which leaves volumes below 5 without a tier.
    const QList<QList<VolumePricingTier>> invalid = {
        eleven,
        {VolumePricingTier(QStringLiteral("a"), 5, 20, 5)},
    };
    for (const auto &tiers : invalid) {
        controller.setTempVolumePricingTiers(tiers);
        // An empty optional means that no save was attempted, which is different from a save that
        // failed.
        EXPECT_FALSE(resultOf(controller.persistVolumePricingTiers()).has_value());
        EXPECT_EQ(settings().volumePricingTiers(), stored);
    }

    // Given in the wrong order and with one id missing. The write sorts by minimum volume, so the
    // tier from 0 comes first, and fills in the id.
    controller.setTempVolumePricingTiers(
        {VolumePricingTier(QStringLiteral("b"), 50, 15, 3), VolumePricingTier(QString(), 0, 30, 10)});
    ASSERT_TRUE(resultOf(controller.persistVolumePricingTiers()).has_value());
    const QList<VolumePricingTier> written = settings().volumePricingTiers();
    ASSERT_EQ(written.size(), 2);
    EXPECT_EQ(written.at(0).minVolumeM3(), 0);
    EXPECT_FALSE(written.at(0).id().isEmpty());
    // The working copy takes over the sorted list with its new id, so a further save sends the
    // same tiers again.
    EXPECT_EQ(controller.tempVolumePricingTiers(), written);
    EXPECT_EQ(settings().defaultProfitability(), 15) << "the highest tier's margin";
}

TEST_F(ParametersControllerTest, InvalidThicknessRulesReturnTheirKeyAndWriteNothing)
{
    const BomUnitPriceParameters prices = settings().priceParams();
    const ThicknessRules rules = settings().thicknessRules();
    ParametersController controller;
    const MaterialThicknessProfile chrome = ThicknessRules::defaultChromeProfile();
    // `auto` makes a copy, so one entry can be broken without touching the default profile. The
    // pair for 2 keeps a positive 2.0 next to a 0.0, and that single zero is enough to reject the
    // rules.
    auto official = chrome.officialLayerMmByK();
    official[2] = {2.0, 0.0};
    controller.setThicknessRulesDraft(ThicknessRules(
        MaterialThicknessProfile(chrome.roofNormalMm(), chrome.roofOfficialMm(), chrome.normalLayerMmByK(), official,
                                 chrome.baseForLowK(), chrome.baseForK3Mm(), chrome.baseForK4Mm(),
                                 chrome.tensionThicknessMm(), chrome.postThicknessMm()),
        ThicknessRules::defaultGalvanizedProfile()));
    const auto outcome = resultOf(controller.persistThicknessRules());
    // The key names a message to translate, and without a result no save took place. Prices are
    // compared too, because rules and steel prices are saved together.
    EXPECT_EQ(outcome.errorKey, QStringLiteral("thickness_rules_positive_required"));
    EXPECT_FALSE(outcome.result.has_value());
    EXPECT_EQ(settings().priceParams(), prices);
    EXPECT_EQ(settings().thicknessRules().toJsonString(), rules.toJsonString());
}

// The controller is built before the labour price changes, so what it read on opening is out of
// date by the time it saves. Only the steel prices may come from its drafts; the others have to
// come from the store at that moment, or labour would fall back from 999.
TEST_F(ParametersControllerTest, ThicknessRulesReplaceOnlyTheSteelPrices)
{
    ParametersController controller;
    // Another page saves a price while this one is open.
    QList<BomPriceParameter> list = settings().priceParams().toList();
    for (BomPriceParameter &p : list) {
        if (p.key() == QLatin1String("labor"))
            p = p.copyWith(999.0);
    }
    resultOf(settings().setPriceParams(BomUnitPriceParameters::fromList(list)));

    const QString stainless = QString::fromLatin1(ParametersController::kStainlessSteelKey);
    // draftSteelParams gives access to the draft itself, so the assignment edits what
    // persistThicknessRules will write.
    controller.draftSteelParams()[stainless] = controller.draftSteelParams()[stainless].copyWith(7.5);
    const auto outcome = resultOf(controller.persistThicknessRules());
    EXPECT_FALSE(outcome.errorKey.has_value());
    EXPECT_EQ(settings().priceParams().labor().value(), 999.0);
    EXPECT_EQ(settings().priceParams().steelStainless().value(), 7.5);
}

} // namespace
