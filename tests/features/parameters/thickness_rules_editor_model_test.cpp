/*
 * Exercises the thickness rules editor model together with its controller and the settings store.
 * A test may first store rules and prices, then calls open to build a controller and a model on
 * them, edits slots or inventory through the model, and checks the controller's draft. Two tests
 * go on to persist the draft and read the store again. The settings and preferences are
 * process-wide instances, so the fixture resets them around every test.
 */
#include "features/parameters/controllers/parameters_controller.h"
#include "features/parameters/models/thickness_rules_editor_model.h"
#include "features/parameters/utils/thickness_rules_format.h"

#include "core/models/bom_unit_price_parameters.h"
#include "core/stores/app_settings.h"
#include "core/stores/local_preferences.h"
#include "tests/support/test_support.h"

#include <QCoroTask>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace features;
using namespace features::parameters;

namespace {

using Rule = BaseVolumeThresholdRule;
using Edit = ThicknessRulesEditorModel::InventoryEditOutcome;
using Delete = ThicknessRulesEditorModel::InventoryDeleteOutcome;

// The store's setters answer with a result that has no empty state, so they are awaited here.
void await(QCoro::Task<OrganizationSettingsSaveResult> task)
{
    // The task is moved in as a parameter, so the coroutine's frame owns it until the wait ends.
    // The wrapper drops the save result and returns nothing, which leaves waitFor no value to
    // hold.
    QCoro::waitFor([](QCoro::Task<OrganizationSettingsSaveResult> pending) -> QCoro::Task<> {
        co_await pending;
    }(std::move(task)));
}

// A settings store on a temporary preferences folder, in English unless a test says otherwise;
// without Firebase the organisation settings go to the local cache only.
class ThicknessRulesEditorModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // The preferences are pointed at the temporary folder before the settings instance is
        // reset, so settings created from here on meet the test's folder. The locale comes last
        // because the reset would discard it.
        LocalPreferences::resetInstanceForTesting(dir_.path());
        AppSettings::resetInstanceForTesting();
        AppSettings::instance().setLocale(QStringLiteral("en"));
    }
    void TearDown() override
    {
        // The model was built on the controller, so it goes first; the shared instances are reset
        // only after both are gone.
        model_.reset();
        controller_.reset();
        AppSettings::resetInstanceForTesting();
        LocalPreferences::resetInstanceForTesting();
    }

    ThicknessRulesEditorModel &open()
    {
        // Replacing the controller destroys the old one, so the model that uses it must be dropped
        // beforehand. Tests that need stored data call store before this, since the draft starts
        // from what is stored.
        model_.reset();
        controller_ = std::make_unique<ParametersController>();
        model_ = std::make_unique<ThicknessRulesEditorModel>(*controller_);
        return *model_;
    }

    // The setter takes the prices first and the rules second, the reverse of this helper's own
    // order.
    static void store(const ThicknessRules &rules, const BomUnitPriceParameters &prices)
    {
        await(AppSettings::instance().setThicknessRulesAndPriceParams(prices, rules));
    }

    // Returns a copy of the draft's stainless steel entry, so a value taken before an edit does
    // not show that edit; call it again afterwards.
    static BomPriceParameter stainless(ThicknessRulesEditorModel &model)
    {
        return model.controller().draftSteelParams().value(QStringLiteral("steel_stainless"));
    }

    QTemporaryDir dir_;
    std::unique_ptr<ParametersController> controller_;
    // Declared after the controller so that it is also destroyed before it if TearDown has not
    // cleared them.
    std::unique_ptr<ThicknessRulesEditorModel> model_;
};

TEST_F(ThicknessRulesEditorModelTest, StoredDefaultsOpenUnchangedAndShowTheirCells)
{
    ThicknessRulesEditorModel &model = open();
    EXPECT_FALSE(model.hasThicknessRulesChanges());
    EXPECT_FALSE(model.canSave());
    EXPECT_FALSE(model.canResetCurrentMaterialToDefaults());
    // Both materials are checked, as the reset offer depends on which one is selected.
    model.setIsChrome(false);
    EXPECT_FALSE(model.canResetCurrentMaterialToDefaults());
    model.setIsChrome(true);

    const RecipeValueView base = model.recipeValueView(QStringLiteral("baseLow"));
    EXPECT_TRUE(base.byVolume);
    // A ladder with one threshold gives two bands: 1.2 mm up to 40 m³ and 1.5 mm above it.
    EXPECT_EQ(base.bands, (QList<RecipeBandLine>{{"Up to 40 m³", "1.2 mm"}, {"Above 40 m³", "1.5 mm"}}));
    const RecipeValueView tension = model.recipeValueView(QStringLiteral("tension"));
    EXPECT_FALSE(tension.byVolume);
    ASSERT_TRUE(tension.fixedLabel);
    EXPECT_TRUE(tension.fixedLabel->endsWith(QStringLiteral(" mm")));

    // The labels are formatted when asked for, so the open model answers in the new language
    // without being rebuilt.
    AppSettings::instance().setLocale(QStringLiteral("tr"));
    EXPECT_EQ(model.recipeValueView(QStringLiteral("baseLow")).bands.last().valueLabel, QStringLiteral("1,5 mm"));
}

TEST_F(ThicknessRulesEditorModelTest, ChoosingTheStoredValueAgainLeavesNothingToSave)
{
    ThicknessRulesEditorModel &model = open();
    const VolumeAwareThickness stored = model.readVolumeAwareSlot(QStringLiteral("tension"));
    ASSERT_TRUE(stored.fixedMm());
    // Picks a thickness that surely differs from the stored one, 1.5 if 2.0 is stored and 2.0
    // otherwise, so the edit below is a real change.
    const double other = ThicknessRulesFormat::mmEquals(*stored.fixedMm(), 2.0) ? 1.5 : 2.0;

    model.applyVolumeAwareSlot(VolumeAwareThickness::fixed(other), QStringLiteral("tension"));
    EXPECT_TRUE(model.canSave());
    EXPECT_EQ(model.controller().thicknessRulesDraft().chrome().tensionThicknessMm(), VolumeAwareThickness::fixed(other));
    EXPECT_EQ(model.controller().thicknessRulesDraft().galvanized(), ThicknessRules::defaultGalvanizedProfile())
        << "the other material is rebuilt unchanged";

    // Changes are found by comparing the draft with what is stored, not by remembering that an
    // edit took place, so choosing the old value again clears them.
    model.applyVolumeAwareSlot(stored, QStringLiteral("tension"));
    EXPECT_FALSE(model.hasThicknessRulesChanges());
    EXPECT_FALSE(model.canSave());
}

TEST_F(ThicknessRulesEditorModelTest, ResetRestoresOnlyTheSelectedMaterial)
{
    ThicknessRulesEditorModel &model = open();
    // An edit goes to the material selected at the time: the base slot changes for chrome here,
    // and the roof slot for galvanized after the switch.
    model.applyVolumeAwareSlot(VolumeAwareThickness::fixed(3.0), QStringLiteral("baseLow"));
    model.setIsChrome(false);
    model.applyVolumeAwareSlot(VolumeAwareThickness::ladder({Rule(30, 1.5, 2.0)}), QStringLiteral("roofNormal"));
    model.setIsChrome(true);
    ASSERT_TRUE(model.canResetCurrentMaterialToDefaults());

    model.resetCurrentMaterialToDefaults();
    const ThicknessRules draft = model.controller().thicknessRulesDraft();
    EXPECT_EQ(draft.chrome(), ThicknessRules::defaultChromeProfile());
    EXPECT_EQ(draft.galvanized().roofNormalMm(), VolumeAwareThickness::ladder({Rule(30, 1.5, 2.0)}));
    // The fixed 3.0 has given way to the default, which is a ladder for this slot.
    EXPECT_TRUE(model.slotIsLadder(true, QStringLiteral("baseLow")));
    EXPECT_FALSE(model.canResetCurrentMaterialToDefaults());
    EXPECT_TRUE(model.canSave()) << "the galvanized edit is still there";
}

TEST_F(ThicknessRulesEditorModelTest, SlotsSwitchBetweenFixedAndLadder)
{
    ThicknessRulesEditorModel &model = open();
    // Neighbouring rules share a value: the second rule's 9.9 is replaced by the first rule's
    // upper value, 1.5. The thresholds 50 and 90 then give three bands, 1.2, 1.5 and 2.0 mm.
    model.applyVolumeAwareSlot(VolumeAwareThickness::ladder({Rule(50, 1.2, 1.5), Rule(90, 9.9, 2.0)}),
                               QStringLiteral("post"));
    EXPECT_TRUE(model.slotIsLadder(true, QStringLiteral("post")));
    EXPECT_TRUE(model.fixedText(true, QStringLiteral("post")).isEmpty());
    EXPECT_EQ(model.ladder(true, QStringLiteral("post")).at(1).belowOrEqual, QStringLiteral("1.5")) << "linked";
    EXPECT_EQ(model.recipeValueView(QStringLiteral("post")).bands.size(), 3);

    model.applyVolumeAwareSlot(VolumeAwareThickness::fixed(2.0), QStringLiteral("post"));
    EXPECT_FALSE(model.slotIsLadder(true, QStringLiteral("post")));
    EXPECT_EQ(model.recipeValueView(QStringLiteral("post")).fixedLabel, QStringLiteral("2 mm"));
}

TEST_F(ThicknessRulesEditorModelTest, ARecipeThicknessMissingFromTheInventoryGetsThePriceOfItsNeighbour)
{
    BomUnitPriceParameters prices;
    const BomPriceParameter steel = prices.steelStainless();
    // Only 1.2 mm has a currency of its own, USD, while the others fall back to the base currency
    // EUR. The copied price can thus be told from one that took just the number or just the base
    // currency.
    prices = BomUnitPriceParameters::fromList({steel.copyWith(
        10, PriceCurrency::eur,
        BomPriceParameter::ValuesByThickness{{0.8, 8}, {1.0, 10}, {1.2, 12}, {1.5, 15}, {2.0, 20}, {2.5, 25}, {3.0, 30}},
        BomPriceParameter::CurrenciesByThickness{{1.2, PriceCurrency::usd}})});
    store(ThicknessRules::defaults(), prices);

    ThicknessRulesEditorModel &model = open();
    ASSERT_FALSE(stainless(model).valuesByThicknessMm().contains(1.3));
    // The new thickness is 0.1 from 1.2 and 0.2 from 1.5, so both the price 12 and the currency
    // come from 1.2.
    model.applyVolumeAwareSlot(VolumeAwareThickness::fixed(1.3), QStringLiteral("tension"));
    const BomPriceParameter draft = stainless(model);
    ASSERT_TRUE(draft.valuesByThicknessMm().contains(1.3));
    EXPECT_EQ(draft.valuesByThicknessMm().at(1.3), 12) << "priced like 1.2 mm, the nearest thickness";
    EXPECT_EQ(draft.currencyForThicknessMm(1.3), PriceCurrency::usd);
    EXPECT_TRUE(model.canSave());
}

TEST_F(ThicknessRulesEditorModelTest, InventoryEditsGoToTheDraftByCanonicalThickness)
{
    BomUnitPriceParameters prices;
    const BomPriceParameter steel = prices.steelStainless();
    // The base price 7 matches the price of the thinnest thickness, 0.8, which is the rule the end
    // of this test relies on.
    prices = BomUnitPriceParameters::fromList({steel.copyWith(
        7, PriceCurrency::tl, BomPriceParameter::ValuesByThickness{{0.8, 7}, {1.2, 12}, {1.5, 15}, {2.0, 20}, {2.5, 25}, {3.0, 30}},
        BomPriceParameter::CurrenciesByThickness{})});
    store(ThicknessRules::defaults(), prices);
    ThicknessRulesEditorModel &model = open();
    // Opening must not count as a change by itself, or the later check that an inventory edit
    // alone can be saved would prove nothing.
    ASSERT_FALSE(model.canSave());

    // The rows run in order on one model, so applied edits add up. An empty existing thickness
    // means an addition; a given one means that entry is edited, which is why 1.5 is no duplicate
    // of itself.
    const struct {
        const char *name;
        std::optional<double> existing;
        const char *mm;
        const char *price;
        Edit outcome;
    } edits[] = {
        {"2.04 is 2.0", std::nullopt, "2.04", "5", Edit::Duplicate},
        {"1.34 is stored as 1.3", std::nullopt, "1.34", "13", Edit::Applied},
        {"no thickness", std::nullopt, "0", "5", Edit::Ignored},
        {"negative price", std::nullopt, "1.7", "-1", Edit::Ignored},
        {"price of 1.5", 1.5, "1.5", "16", Edit::Applied},
    };
    for (const auto &row : edits)
        EXPECT_EQ(model.applyInventoryEdit(row.existing, QString::fromLatin1(row.mm), QString::fromLatin1(row.price),
                                           PriceCurrency::eur),
                  row.outcome)
            << row.name;

    const BomPriceParameter draft = stainless(model);
    EXPECT_EQ(draft.valuesByThicknessMm().at(1.3), 13);
    EXPECT_EQ(draft.valuesByThicknessMm().at(1.5), 16);
    EXPECT_EQ(draft.currencyForThicknessMm(1.5), PriceCurrency::eur);
    // Of the refused rows nothing is left: 1.7 is absent and 2.0 appears once, with 1.3 as the
    // sole newcomer.
    EXPECT_EQ(model.inventoryMmSorted(), (QList<double>{0.8, 1.2, 1.3, 1.5, 2.0, 2.5, 3.0}));
    EXPECT_TRUE(model.canSave()) << "an inventory change alone can be saved";

    // Thicknesses the recipe gives (the official tables included) cannot go.
    for (double used : {1.5, 2.0, 2.5, 3.0})
        EXPECT_EQ(model.deleteInventoryMm(used), Delete::InUse) << used;
    // The thinnest thickness's price is the base price.
    EXPECT_EQ(model.applyInventoryEdit(std::nullopt, QStringLiteral("0.5"), QStringLiteral("5"), PriceCurrency::tl),
              Edit::Applied);
    // With 0.5 added as the thinnest entry the base price falls from 7 to 5; deleting it makes 0.8
    // the thinnest again and brings back 7.
    EXPECT_EQ(stainless(model).value(), 5);
    // Deletion is refused for a thickness in use, so the test first makes sure that 0.5 is free.
    ASSERT_FALSE(model.isMmUsedInCurrentRecipe(0.5));
    EXPECT_EQ(model.deleteInventoryMm(0.5), Delete::Deleted);
    EXPECT_EQ(stainless(model).value(), 7) << "the next thickness's price becomes the base price";
    EXPECT_EQ(model.deleteInventoryMm(1.3), Delete::Deleted);
    EXPECT_EQ(model.inventoryMmSorted(), (QList<double>{0.8, 1.2, 1.5, 2.0, 2.5, 3.0}));
}

TEST_F(ThicknessRulesEditorModelTest, SteelParametersCompareByCanonicalThickness)
{
    using V = BomPriceParameter::ValuesByThickness;
    using C = BomPriceParameter::CurrenciesByThickness;
    // There is no currency entry for 2.0, so it counts as the base currency, TL.
    const BomPriceParameter base(QStringLiteral("steel_stainless"), QStringLiteral("x"), 10, PriceCurrency::tl,
                                 V{{1.5, 10}, {2.0, 20}}, C{{1.5, PriceCurrency::tl}});
    // In copyWith an empty optional keeps the field, while an empty map replaces it. Hence C{}
    // removes the entry for 1.5 and the result is still equal, since 1.5 falls back to TL. An
    // entry of USD for 2.0 does differ, because that slot was TL by fallback.
    const struct {
        const char *name;
        std::optional<BomPriceParameter> other;
        bool equal;
    } cases[] = {
        {"same", base, true},
        {"keys within 0.001", base.copyWith(std::nullopt, std::nullopt, V{{1.5004, 10}, {2.0, 20}}, C{{1.5004, PriceCurrency::tl}}), true},
        {"missing currency is the base one", base.copyWith(std::nullopt, std::nullopt, std::nullopt, C{}), true},
        {"other price", base.copyWith(std::nullopt, std::nullopt, V{{1.5, 11}, {2.0, 20}}), false},
        {"other slot count", base.copyWith(std::nullopt, std::nullopt, V{{1.5, 10}}), false},
        {"other slot currency", base.copyWith(std::nullopt, std::nullopt, std::nullopt, C{{2.0, PriceCurrency::usd}}), false},
        {"other base value", base.copyWith(11), false},
        {"absent", std::nullopt, false},
    };
    for (const auto &row : cases)
        EXPECT_EQ(ThicknessRulesEditorModel::steelParamsEqual(base, row.other), row.equal) << row.name;
    // Two absent entries are equal, whereas an absent one never matched a present one above.
    EXPECT_TRUE(ThicknessRulesEditorModel::steelParamsEqual(std::nullopt, std::nullopt));
}

TEST_F(ThicknessRulesEditorModelTest, SavingKeepsTheStoredOfficialTablesAndOtherPrices)
{
    // Official tables that differ from the built-in ones must survive a save of a slot edit.
    const MaterialThicknessProfile &builtIn = ThicknessRules::defaultChromeProfile();
    // A copy of the built-in table is changed at key 1, and the official roof value below is set
    // to 2.5 as well, so a save that fell back to the built-in tables would show.
    MaterialThicknessProfile::OfficialLayerTable official = builtIn.officialLayerMmByK();
    official[1] = {2.5};
    const MaterialThicknessProfile chrome(builtIn.roofNormalMm(), 2.5, builtIn.normalLayerMmByK(), official,
                                          builtIn.baseForLowK(), builtIn.baseForK3Mm(), builtIn.baseForK4Mm(),
                                          builtIn.tensionThicknessMm(), builtIn.postThicknessMm());
    store(ThicknessRules(chrome, ThicknessRules::defaultGalvanizedProfile()), BomUnitPriceParameters());

    ThicknessRulesEditorModel &model = open();
    EXPECT_FALSE(model.canResetCurrentMaterialToDefaults()) << "the official tables are not part of the reset";
    model.applyVolumeAwareSlot(VolumeAwareThickness::fixed(3.0), QStringLiteral("post"));

    // Meanwhile another page stores a new labour price; the thickness save must not revert it.
    const BomUnitPriceParameters meanwhile = BomUnitPriceParameters::fromList([&] {
        // Starts from the stored list and replaces only the labour entry, so the other prices go
        // back as they were.
        QList<BomPriceParameter> list = AppSettings::instance().priceParams().toList();
        for (BomPriceParameter &p : list) {
            if (p.key() == QStringLiteral("labor"))
                p = p.copyWith(999);
        }
        return list;
    }());
    // This write comes after the model was opened, so the draft was made before the labour price
    // became 999. The save has to combine the thickness edit with the prices stored now, not with
    // those seen on opening.
    await(AppSettings::instance().setPriceParams(meanwhile));

    // The outcome carries an error key only when the save was refused or failed, so an empty one
    // stands for success.
    const auto outcome = QCoro::waitFor(model.controller().persistThicknessRules());
    EXPECT_FALSE(outcome.errorKey);
    const ThicknessRules saved = AppSettings::instance().thicknessRules();
    EXPECT_EQ(saved.chrome().officialLayerMmByK().at(1), QList<double>{2.5});
    EXPECT_EQ(saved.chrome().roofOfficialMm(), 2.5);
    EXPECT_EQ(saved.chrome().postThicknessMm(), VolumeAwareThickness::fixed(3.0));
    EXPECT_EQ(AppSettings::instance().priceParams().labor().value(), 999);
}

TEST_F(ThicknessRulesEditorModelTest, ARecipeTheValidatorRefusesIsNotWritten)
{
    ThicknessRulesEditorModel &model = open();
    // Both rules use the threshold 40. The model accepts this in the draft; the refusal comes when
    // the draft is persisted, as an error key.
    model.applyVolumeAwareSlot(VolumeAwareThickness::ladder({Rule(40, 1.5, 2.0), Rule(40, 2.0, 2.5)}),
                               QStringLiteral("baseK3"));
    const auto outcome = QCoro::waitFor(model.controller().persistThicknessRules());
    EXPECT_EQ(outcome.errorKey, QStringLiteral("thickness_rules_base_volume_threshold_unique"));
    // Nothing was stored before in this test's folder, so the store must still answer with the
    // defaults.
    EXPECT_EQ(AppSettings::instance().thicknessRules(), ThicknessRules::defaults()) << "nothing written";
}

} // namespace
