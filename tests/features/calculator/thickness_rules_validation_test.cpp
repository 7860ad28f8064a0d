/*
 * Checks two services that work on a set of thickness rules: the validator, which returns the key
 * of the first problem or nothing, and the price slots, which make sure each thickness the rules
 * use has a sheet price. Small helpers derive a profile from a default one with a single part
 * replaced, or build one from a few chosen thicknesses, so each case differs from valid rules only
 * where it means to. A price slot that has to be added takes both the value and the currency of
 * its nearest neighbour.
 */
#include "features/calculator/services/sheet_thickness_price_slots.h"
#include "features/calculator/services/thickness_rules_validator.h"

#include <gtest/gtest.h>

using namespace features;
using namespace features::calculator;

namespace {

using Profile = MaterialThicknessProfile;
using Thickness = VolumeAwareThickness;

// Rebuilds the profile through its constructor, with every other part copied from `base`, so an
// error reported later can come only from the new table.
Profile withOfficialTable(const Profile &base, Profile::OfficialLayerTable table)
{
    return Profile(base.roofNormalMm(), base.roofOfficialMm(), base.normalLayerMmByK(),
                   std::move(table), base.baseForLowK(), base.baseForK3Mm(), base.baseForK4Mm(),
                   base.tensionThicknessMm(), base.postThicknessMm());
}

// The same for the thickness of low tanks, which may be a fixed value, a fixed value left unset,
// or a ladder of volume rungs.
Profile withBaseForLowK(const Profile &base, Thickness lowK)
{
    return Profile(base.roofNormalMm(), base.roofOfficialMm(), base.normalLayerMmByK(),
                   base.officialLayerMmByK(), std::move(lowK), base.baseForK3Mm(),
                   base.baseForK4Mm(), base.tensionThicknessMm(), base.postThicknessMm());
}

// A profile whose every thickness is one of `mm`.
Profile usingOnly(double roof, double layer, double other)
{
    Profile::NormalLayerTable normal;
    Profile::OfficialLayerTable official;
    // Row k must hold exactly k layers, for k from 1 to 4; the validator refuses a row of another
    // length.
    for (int k = 1; k <= 4; ++k) {
        normal[k] = QList<Thickness>(k, Thickness::fixed(layer));
        official[k] = QList<double>(k, layer);
    }
    return Profile(Thickness::fixed(roof), roof, normal, official, Thickness::fixed(other),
                   Thickness::fixed(other), Thickness::fixed(other), Thickness::fixed(other),
                   Thickness::fixed(other));
}

TEST(ThicknessRulesValidatorTest, ReportsTheFirstProblemChromeFirst)
{
    const Profile chrome = ThicknessRules::defaultChromeProfile();
    const Profile galvanized = ThicknessRules::defaultGalvanizedProfile();
    auto officialK3 = chrome.officialLayerMmByK();
    // Two entries in the row for K = 3, which needs three.
    officialK3[3] = {2.5, 2.0};
    auto officialZero = chrome.officialLayerMmByK();
    // The right length, but with a zero in it, so the length check passes and the check for
    // positive values has to catch it.
    officialZero[2] = {2.0, 0.0};
    const BaseVolumeThresholdRule rung40(40, 1.2, 1.5);

    struct Case {
        const char *what;
        ThicknessRules rules;
        std::optional<QString> key;
    };
    // Thresholds must lie more than 0.001 apart. Against a rung at 40, 40.0005 and 40.001 count as
    // the same threshold and 40.002 as another one, also when it is listed before 40. In the case
    // with two wrong profiles the errors differ, so the expected key tells which profile was
    // looked at first.
    const QList<Case> cases = {
        {"defaults", ThicknessRules::defaults(), std::nullopt},
        {"short official row", {withOfficialTable(chrome, officialK3), galvanized},
         QStringLiteral("thickness_rules_layer_table_invalid")},
        {"official zero", {withOfficialTable(chrome, officialZero), galvanized},
         QStringLiteral("thickness_rules_positive_required")},
        {"fixed without value", {withBaseForLowK(chrome, Thickness()), galvanized},
         QStringLiteral("thickness_rules_positive_required")},
        {"rungs 0.0005 apart",
         {withBaseForLowK(chrome, Thickness::ladder({rung40, {40.0005, 1.5, 2.0}})), galvanized},
         QStringLiteral("thickness_rules_base_volume_threshold_unique")},
        {"rungs 0.001 apart in decimal only",
         {withBaseForLowK(chrome, Thickness::ladder({rung40, {40.001, 1.5, 2.0}})), galvanized},
         QStringLiteral("thickness_rules_base_volume_threshold_unique")},
        {"rungs 0.002 apart",
         {withBaseForLowK(chrome, Thickness::ladder({{40.002, 1.5, 2.0}, rung40})), galvanized},
         std::nullopt},
        {"both wrong: chrome wins",
         {withOfficialTable(chrome, officialZero), withOfficialTable(galvanized, officialK3)},
         QStringLiteral("thickness_rules_positive_required")},
        {"galvanized wrong", {chrome, withOfficialTable(galvanized, officialK3)},
         QStringLiteral("thickness_rules_layer_table_invalid")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ThicknessRulesValidator::validate(c.rules), c.key);
    }
}

// Gives parameters whose stainless sheet has just the slots passed in. Prices and currencies are
// two maps over the same thicknesses and should be given with the same keys.
BomUnitPriceParameters withStainlessSlots(BomPriceParameter::ValuesByThickness prices,
                                          BomPriceParameter::CurrenciesByThickness currencies)
{
    const BomUnitPriceParameters defaults;
    return BomUnitPriceParameters::fromList(
        {defaults.steelStainless().copyWith(std::nullopt, std::nullopt, prices, currencies)});
}

TEST(SheetThicknessPriceSlotsTest, MissingSlotsTakeTheNearestPrice)
{
    // Chrome uses 1.2, 1.5 and 2.0 only; galvanized stays on its defaults.
    const ThicknessRules rules(usingOnly(1.2, 1.5, 2.0), ThicknessRules::defaultGalvanizedProfile());

    // The slot at 1.5 is missing. It is 0.3 away from 1.2 and 0.5 away from 2.0, so it takes 100.
    const auto nearer = SheetThicknessPriceSlots::ensureSlotsForRules(
        withStainlessSlots({{1.2, 100}, {2.0, 5}}, {{1.2, PriceCurrency::tl}, {2.0, PriceCurrency::usd}}),
        rules);
    EXPECT_EQ(nearer.steelStainless().valuesByThicknessMm(),
              (BomPriceParameter::ValuesByThickness{{1.2, 100}, {1.5, 100}, {2.0, 5}}));
    // The currency comes from the same neighbour as the price; 100 in another currency would be a
    // different price.
    EXPECT_EQ(nearer.steelStainless().currenciesByThicknessMm().at(1.5), PriceCurrency::tl);

    // 1.5 lies as far from 1.0 as from 2.0: the earlier slot wins.
    const ThicknessRules tieRules(usingOnly(1.0, 1.5, 2.0), ThicknessRules::defaultGalvanizedProfile());
    // Both neighbours are 0.5 away, so 1.5 takes 7 in euros from the slot at 1.0 and not 5 in
    // dollars from 2.0.
    const auto tie = SheetThicknessPriceSlots::ensureSlotsForRules(
        withStainlessSlots({{1.0, 7}, {2.0, 5}}, {{1.0, PriceCurrency::eur}, {2.0, PriceCurrency::usd}}),
        tieRules);
    EXPECT_EQ(tie.steelStainless().valuesByThicknessMm(),
              (BomPriceParameter::ValuesByThickness{{1.0, 7}, {1.5, 7}, {2.0, 5}}));
    EXPECT_EQ(tie.steelStainless().currenciesByThicknessMm().at(1.5), PriceCurrency::eur);

    // Defaults already have every slot the default rules use.
    const BomUnitPriceParameters defaults;
    // With nothing to add, the prices come back equal to what went in.
    EXPECT_EQ(SheetThicknessPriceSlots::ensureSlotsForRules(defaults, ThicknessRules::defaults()),
              defaults);
}

TEST(SheetThicknessPriceSlotsTest, NonStandardThicknessGetsItsOwnSlot)
{
    // Here it is the galvanized profile that has an unusual thickness, 1.76 for the roof, while
    // chrome keeps its defaults.
    const ThicknessRules rules(ThicknessRules::defaultChromeProfile(), usingOnly(1.76, 1.5, 2.0));
    const BomUnitPriceParameters prices =
        SheetThicknessPriceSlots::ensureSlotsForRules(BomUnitPriceParameters(), rules);
    const auto &slotPrices = prices.steelGalvanized().valuesByThicknessMm();
    // 1.76 is stored under one decimal, as 1.8, so prices have to be looked up by the rounded
    // thickness.
    ASSERT_EQ(slotPrices.count(1.8), 1u);
    EXPECT_EQ(slotPrices.at(1.8), 1.2);
    EXPECT_EQ(prices.steelGalvanized().currenciesByThicknessMm().at(1.8), PriceCurrency::usd);
    // A slot added for one material leaves the other's prices untouched.
    EXPECT_EQ(prices.steelStainless(), BomUnitPriceParameters().steelStainless());
}

} // namespace
