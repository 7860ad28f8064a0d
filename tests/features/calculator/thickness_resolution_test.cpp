/*
 * Checks how sheet thicknesses are worked out from a tank's height, its official and stainless
 * flags and its volume. One resolver picks a single thickness from a ladder of volume thresholds;
 * the other builds a whole snapshot for a tank, or returns the one stored with a document. The
 * expected figures pin the built-in rules, so a change to the defaults shows up here.
 */
#include "features/calculator/domain/thickness_rules_resolver.h"
#include "features/calculator/domain/volume_threshold_rules_resolver.h"

#include <gtest/gtest.h>

using namespace features;
using namespace features::calculator;

namespace {

using Snapshot = ResolvedThicknessSnapshot;

TEST(VolumeThresholdRulesResolverTest, LaddersPickTheRungOfTheVolume)
{
    const QList<BaseVolumeThresholdRule> single = {BaseVolumeThresholdRule(40, 1.2, 1.5)};
    // The threshold itself belongs to the lower side: 40 still gives 1.2, while 40.01 gives 1.5.
    EXPECT_EQ(VolumeThresholdRulesResolver::resolve(single, 40), 1.2);
    EXPECT_EQ(VolumeThresholdRulesResolver::resolve(single, 40.01), 1.5);

    // Stored out of order; the upper rung's own "at or below" value is never used.
    const QList<BaseVolumeThresholdRule> two = {BaseVolumeThresholdRule(60, 9.9, 2.0),
                                                BaseVolumeThresholdRule(20, 1.2, 1.5)};
    struct Case {
        double volume;
        double mm;
    };
    // Sorted, the rungs are 20 and 60. 30 is above 20 but not above 60, so it takes 1.5 from the
    // lower rung; 61 takes 2.0. NaN fails every "at or below" comparison and ends at the top
    // value.
    for (const Case c : {Case{10, 1.2}, Case{20, 1.2}, Case{30, 1.5}, Case{60, 1.5}, Case{61, 2.0},
                         Case{std::nan(""), 2.0}}) {
        SCOPED_TRACE(c.volume);
        EXPECT_EQ(VolumeThresholdRulesResolver::resolve(two, c.volume), c.mm);
    }
    // An empty ladder and a thickness without a value both resolve to 0 instead of failing.
    EXPECT_EQ(VolumeThresholdRulesResolver::resolve(QList<BaseVolumeThresholdRule>{}, 5), 0);
    EXPECT_EQ(VolumeThresholdRulesResolver::resolve(VolumeAwareThickness(), 5), 0);
    EXPECT_EQ(VolumeThresholdRulesResolver::resolve(VolumeAwareThickness::fixed(2.5), 5), 2.5);
}

TEST(ThicknessRulesResolverTest, DefaultRulesResolveWholeTanks)
{
    const ThicknessRules rules = ThicknessRules::defaults();
    struct Case {
        const char *what;
        int hFull;
        int hHalf;
        bool official;
        bool stainless;
        double volume;
        Snapshot expected;
    };
    // The layer list has one entry for each of K = full + half modules, so 3 full and a half give
    // four. The first figure follows the official flag: 0.8 without it, 1.5 with it.
    const QList<Case> cases = {
        {"chrome normal K3", 3, 0, false, true, 30, {0.8, 2.0, {2.0, 1.5, 1.2}, 1.5, 2.0}},
        {"chrome normal K4 (half)", 3, 1, false, true, 30, {0.8, 2.5, {2.5, 2.0, 1.5, 1.2}, 1.5, 2.0}},
        {"chrome official K2", 2, 0, true, true, 30, {1.5, 2.0, {2.0, 1.5}, 1.5, 2.0}},
        {"chrome normal K2 above 40", 2, 0, false, true, 50, {0.8, 1.5, {1.5, 1.2}, 1.5, 2.0}},
        {"chrome normal K2 at 40", 2, 0, false, true, 40, {0.8, 1.2, {1.5, 1.2}, 1.5, 2.0}},
        // K = 5: row 4 serves the lookup, the fifth layer has no entry.
        {"chrome K5", 4, 1, false, true, 30, {0.8, 2.5, {2.5, 2.0, 1.5, 1.2, 0}, 1.5, 2.0}},
        {"no layers, normal", 0, 0, false, true, 1, {0.8, 1.2, {}, 1.5, 2.0}},
        {"no layers, official", 0, 0, true, true, 1, {1.5, 1.5, {}, 1.5, 2.0}},
        {"galvanized normal K3", 3, 0, false, false, 30, {0.8, 2.5, {2.5, 2.0, 1.5}, 2.0, 2.0}},
        {"galvanized official K4", 4, 0, true, false, 60, {1.5, 3.0, {3.0, 2.5, 2.0, 1.5}, 2.0, 2.0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ThicknessRulesResolver::resolve(c.hFull, c.hHalf, c.official, c.stainless, rules,
                                                  c.volume),
                  c.expected);
    }
}

TEST(ThicknessRulesResolverTest, DocumentsUseTheStoredSnapshotOrTheBuiltInRules)
{
    // No built-in rule yields these ones for a K3 tank, so getting them back proves the stored
    // snapshot was not recalculated.
    const Snapshot stored{1, 1, {1}, 1, 1};
    EXPECT_EQ(ThicknessRulesResolver::resolveForDocument(3, 0, false, true, stored, 30), stored);
    // Without a snapshot the result equals the "chrome normal K3" row above.
    EXPECT_EQ(ThicknessRulesResolver::resolveForDocument(3, 0, false, true, std::nullopt, 30),
              (Snapshot{0.8, 2.0, {2.0, 1.5, 1.2}, 1.5, 2.0}));
}

} // namespace
