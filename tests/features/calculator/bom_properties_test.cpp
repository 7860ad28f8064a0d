/*
 * Runs the tank calculator over 3000 pseudo-random tanks and checks what must hold for each: 34
 * finite lines, a total equal to their sum, and line weights that match the separate weight
 * methods. Each tank is then calculated again from a thickness snapshot, which must give the same
 * result. Every other round uses made-up rules with thicknesses that change with volume.
 */
#include "features/calculator/domain/bom_calculator_service.h"
#include "features/calculator/domain/thickness_rules_resolver.h"

#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace features;
using namespace features::calculator;

namespace {

// Rules whose thicknesses depend on the volume everywhere a ladder is allowed, so a snapshot
// taken at the wrong volume would show.
ThicknessRules volumeDependentRules()
{
    const MaterialThicknessProfile &chrome = ThicknessRules::defaultChromeProfile();
    MaterialThicknessProfile::NormalLayerTable layers;
    for (int k = 1; k <= 4; ++k) {
        for (int layer = 1; layer <= k; ++layer) {
            // Lower layers start thicker: with k = 4, layer 1 starts at 2.5 and layer 4 at 1.0.
            // Layers are appended from 1 up, so the list position is the layer minus one.
            const double base = 1.0 + 0.5 * (k - layer);
            layers[k].append(VolumeAwareThickness::ladder(
                {BaseVolumeThresholdRule(20, base, base + 0.5), BaseVolumeThresholdRule(60, base + 0.5, base + 1.0)}));
        }
    }
    const auto ladder = VolumeAwareThickness::ladder({BaseVolumeThresholdRule(30, 1.5, 2.5)});
    const MaterialThicknessProfile varied(ladder, 1.8, layers, chrome.officialLayerMmByK(), ladder,
                                          ladder, ladder, ladder, ladder);
    // Only the chrome profile varies; galvanized tanks get their default one in every round.
    return ThicknessRules(varied, ThicknessRules::defaultGalvanizedProfile());
}

TEST(BomPropertiesTest, RandomValidGeometriesKeepTheInvariants)
{
    std::mt19937 random(20261214);
    std::uniform_int_distribution<int> whole(1, 8);
    std::uniform_int_distribution<int> flag(0, 1);
    const QList<ThicknessRules> ruleSets = {ThicknessRules::defaults(), volumeDependentRules()};

    for (int round = 0; round < 3000; ++round) {
        // Braces fix the order of the draws from left to right; as arguments in parentheses their
        // order would be unspecified, and the fixed seed might not give the same tanks.
        const TankParametersModel tank{whole(random), whole(random), whole(random), flag(random),
                                       flag(random),  flag(random),  flag(random) == 1,
                                       flag(random) == 1};
        const ThicknessRules &rules = ruleSets.at(round % 2);
        // Rates run from 30 to 54. As 25 is odd, a rate meets both rule sets: 30 comes up in round
        // 0 and in round 25.
        const double usdRate = 30 + round % 25;
        SCOPED_TRACE(::testing::Message()
                     << "round " << round << ": " << tank.aFull << "+" << tank.aHalf << " x "
                     << tank.bFull << "+" << tank.bHalf << " x " << tank.hFull << "+" << tank.hHalf
                     << (tank.isStainless ? " stainless" : " galvanized")
                     << (tank.isOfficial ? " official" : ""));

        const BomCalculatorService byRules(tank, rules);
        const QList<BomItem> items = byRules.getBomItems(usdRate);
        ASSERT_EQ(items.size(), 34);
        double sum = 0.0;
        for (const BomItem &item : items) {
            ASSERT_TRUE(std::isfinite(item.quantity) && item.quantity >= 0) << item.name.toStdString();
            ASSERT_TRUE(std::isfinite(item.weightKg) && item.weightKg >= 0) << item.name.toStdString();
            ASSERT_TRUE(std::isfinite(item.unitPriceTl)) << item.name.toStdString();
            ASSERT_TRUE(std::isfinite(item.totalTl)) << item.name.toStdString();
            ASSERT_FALSE(item.name.isEmpty());
            // Added in list order from zero, because floating-point sums depend on order and the
            // total below is compared exactly.
            sum += item.totalTl;
        }
        // The total is of the very lines listed, to the last bit (it is worked out without naming them).
        ASSERT_EQ(byRules.totalCostTl(usdRate), sum);
        // The steel lines weigh what the workshop documents' weight operations say.
        ASSERT_EQ(items.at(8).weightKg, byRules.baseSheetWeightKg());
        ASSERT_EQ(items.at(9).weightKg, byRules.roofSheetWeightKg());
        ASSERT_EQ(items.at(12).weightKg, byRules.tensionPlateWeightKg());
        ASSERT_EQ(items.at(13).weightKg, byRules.tensionSheetWeightKg());
        ASSERT_EQ(items.at(14).weightKg, byRules.araGergiPlateWeightKg());
        ASSERT_EQ(items.at(15).weightKg, byRules.araGergiSheetWeightKg());
        // Two separately rounded weights are added here, so the last bits may differ from the
        // joint weight; the lines above are compared exactly.
        ASSERT_DOUBLE_EQ(items.at(10).weightKg + items.at(11).weightKg, byRules.postWeightKg());
        ASSERT_GE(byRules.totalSheetWeightKg(), 0);

        const ResolvedThicknessSnapshot snapshot =
            ThicknessRulesResolver::resolve(tank.hFull, tank.hHalf, tank.isOfficial,
                                            tank.isStainless, rules, byRules.volumeM3());
        // Gets the default rules, which in odd rounds differ from those behind the snapshot, so
        // equal lines show that the thicknesses came from the snapshot.
        const BomCalculatorService bySnapshot(tank, ThicknessRules::defaults(), std::nullopt, snapshot);
        ASSERT_EQ(bySnapshot.getBomItems(usdRate), items);
        ASSERT_EQ(bySnapshot.layerThicknesses(), byRules.layerThicknesses());
        ASSERT_EQ(bySnapshot.totalSheetWeightKg(), byRules.totalSheetWeightKg());
    }
}

} // namespace
