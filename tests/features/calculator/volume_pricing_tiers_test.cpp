/*
 * Checks three static helpers that share one list of volume tiers: a resolver that turns a volume
 * into a margin and discount, a validator that answers with a translation key or nothing, and list
 * operations that edit, suggest and label tiers. The lists are built with tier() and passed by
 * argument, and each edit's outcome is read from the returned list. One rule runs through the
 * tests: a valid list starts with a base tier at minimum 0 and its minimums strictly increase.
 */
#include "features/calculator/domain/volume_pricing_policy_resolver.h"
#include "features/calculator/services/volume_pricing_tier_list_operations.h"
#include "features/calculator/services/volume_pricing_tier_validator.h"

#include "core/localization/label_translation.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

using namespace features;
using namespace features::calculator;

namespace {

using Tiers = QList<VolumePricingTier>;

// The default margin 25 and discount 20 lie within the validator's 0 to 100 range, so a case that
// varies only the minimum cannot fail on a ratio.
VolumePricingTier tier(const char *id, double minimum, double margin = 25, double discount = 20)
{
    return VolumePricingTier(QString::fromLatin1(id), minimum, margin, discount);
}

// Reduces a list to its minimums, so an edit's order can be compared without knowing the generated
// ids.
QList<double> minimums(const Tiers &tiers)
{
    QList<double> result;
    for (const VolumePricingTier &t : tiers)
        result.append(t.minVolumeM3());
    return result;
}

TEST(VolumePricingPolicyResolverTest, VolumeTakesTheLastTierItReaches)
{
    // Given out of order on purpose.
    const Tiers tiers = {tier("c", 50, 20, 5), tier("a", 0, 30, 15), tier("b", 10, 25, 10)};
    struct Case {
        double volume;
        VolumePricingPolicy expected;
    };
    // The 9.99 and 9.999 cases mark the boundary: 9.99 stays in the tier from 0, while 9.999
    // already counts as 10, as it does when rounded to two decimals. 500 shows that the last tier
    // has no upper end.
    for (const Case c : {Case{0, {30, 15}}, Case{9.99, {30, 15}}, Case{9.999, {25, 10}},
                         Case{50, {20, 5}}, Case{500, {20, 5}}}) {
        SCOPED_TRACE(c.volume);
        EXPECT_EQ(VolumePricingPolicyResolver::resolve(tiers, c.volume), c.expected);
    }
    // An empty list still yields a policy, the default margin 25 and discount 20.
    EXPECT_EQ(VolumePricingPolicyResolver::resolve({}, 12), (VolumePricingPolicy{25, 20}));
    // Without a base tier, small tanks get the lowest tier.
    EXPECT_EQ(VolumePricingPolicyResolver::resolve({tier("x", 10, 40, 1)}, 3),
              (VolumePricingPolicy{40, 1}));
}

TEST(VolumePricingTierValidatorTest, FirstProblemIsReported)
{
    struct Case {
        const char *what;
        Tiers tiers;
        std::optional<QString> key;
    };
    Tiers ten;
    // Minimums run from 0 to 90 and all ten tiers share the id "t", so the "ten" case also shows
    // that repeated ids are accepted.
    for (int i = 0; i < 10; ++i)
        ten.append(tier("t", i * 10.0));
    Tiers eleven = ten;
    // 200 lies above the previous 90, which keeps the order valid and leaves the count as the only
    // problem.
    eleven.append(tier("t", 200));
    // An absent key means the list is valid. In "negative" the minimums do increase, but the first
    // one is -1 and not 0, so the base tier is reported as missing. In "equal" the second 10 fails
    // because a minimum must be greater than the one before it.
    const QList<Case> cases = {
        {"valid", {tier("a", 0), tier("b", 10)}, std::nullopt},
        {"ten", ten, std::nullopt},
        {"empty", {}, QStringLiteral("volume_pricing_tiers_required")},
        {"eleven", eleven, QStringLiteral("volume_pricing_tiers_max_exceeded")},
        {"no base", {tier("a", 5)}, QStringLiteral("volume_pricing_base_tier_required")},
        {"margin", {tier("a", 0, 101)}, QStringLiteral("please_enter_ratio_between_0_100")},
        {"discount", {tier("a", 0, 10, -1)}, QStringLiteral("please_enter_ratio_between_0_100")},
        {"negative", {tier("a", -1), tier("b", 0)}, QStringLiteral("volume_pricing_base_tier_required")},
        {"equal", {tier("a", 0), tier("b", 10), tier("c", 10)},
         QStringLiteral("volume_pricing_min_volume_must_increase")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(VolumePricingTierValidator::validate(c.tiers), c.key);
    }
}

TEST(VolumePricingTierListOperationsTest, EditsKeepTheBaseTierAndTheOrder)
{
    using Ops = VolumePricingTierListOperations;
    const Tiers tiers = {tier("base", 0, 30, 15), tier("mid", 20)};

    // Minimum 0 belongs to the base tier, so inserting a second one returns the list unchanged.
    EXPECT_EQ(Ops::insertTier(tiers, tier("zero", 0)), tiers);
    // The new tier reuses the id "mid" on purpose and belongs between 0 and 20, so one insert
    // exercises both the ordering and the id clash.
    const Tiers inserted = Ops::insertTier(tiers, tier("mid", 10));
    EXPECT_EQ(minimums(inserted), (QList<double>{0, 10, 20}));
    // The taken id was replaced by a fresh one.
    EXPECT_NE(inserted.at(1).id(), QStringLiteral("mid"));
    EXPECT_FALSE(inserted.at(1).id().isEmpty());
    // The existing "mid" keeps its id and only shifts from index 1 to 2, so lookups by id still
    // find the same tier.
    EXPECT_EQ(Ops::indexById(inserted, QStringLiteral("mid")), 2);
    EXPECT_EQ(Ops::indexById(inserted, QStringLiteral("nope")), -1);

    // The base tier keeps minimum 0 and its id; another tier moves to its new place.
    const Tiers base = Ops::updateTierAtIndex(inserted, 0, tier("other", 5, 33, 11));
    // Of the replacement only margin 33 and discount 11 are taken; its minimum 5 and its id are
    // dropped.
    EXPECT_EQ(base.at(0), tier("base", 0, 33, 11));
    // Raising the minimum from 10 to 30 carries the tier past the one at 20, from index 1 to 2.
    const Tiers moved = Ops::updateTierAtIndex(inserted, 1, tier("other", 30, 22, 2));
    EXPECT_EQ(minimums(moved), (QList<double>{0, 20, 30}));
    // An edited tier keeps its own id and not the replacement's "other", so its identity survives
    // the move.
    EXPECT_EQ(moved.at(2).id(), inserted.at(1).id());
    // Index 7 is outside the three tiers, and the update leaves the list as it was.
    EXPECT_EQ(Ops::updateTierAtIndex(inserted, 7, tier("x", 1)), inserted);

    // The base tier cannot be removed; the request returns the same list.
    EXPECT_EQ(Ops::removeTierAtIndex(inserted, 0), inserted);
    EXPECT_EQ(minimums(Ops::removeTierAtIndex(inserted, 1)), (QList<double>{0, 20}));

    // The suggestion is the highest minimum plus 5, so 20 gives 25, and an empty list gives 5.
    EXPECT_EQ(Ops::suggestedNextMinVolumeM3(tiers), 25);
    EXPECT_EQ(Ops::suggestedNextMinVolumeM3({}), 5);

    // The first argument is the index of the tier being edited. Its own minimum 20 is no conflict
    // there, whereas a new tier, with no index, collides with it.
    EXPECT_EQ(Ops::validateMinVolumeM3(1, tiers, 20), std::nullopt);
    EXPECT_EQ(Ops::validateMinVolumeM3(std::nullopt, tiers, 20),
              QStringLiteral("volume_pricing_min_volume_must_increase"));
    // 0 would also equal the base minimum, so this key shows that the positive check takes
    // precedence.
    EXPECT_EQ(Ops::validateMinVolumeM3(std::nullopt, tiers, 0),
              QStringLiteral("volume_pricing_min_volume_must_be_positive"));
}

TEST(VolumePricingTierListOperationsTest, TierLabelsNameTheirRanges)
{
    using Ops = VolumePricingTierListOperations;
    const auto translated = [](const char *key) {
        return LabelTranslation::translate(QString::fromLatin1(key), QStringLiteral("en"));
    };
    // A lone base tier has no neighbour to end its range, so it gets the label for all volumes.
    EXPECT_EQ(Ops::volumeLabelForTier(0, QStringLiteral("en"), {tier("a", 0)}),
              translated("volume_pricing_tier_all_volumes_label"));

    // 12.5 and 1500 are chosen to show the decimal padding and the thousands separator, both of
    // which depend on the language.
    const Tiers tiers = {tier("a", 0), tier("b", 12.5), tier("c", 1500)};
    QString range = translated("volume_pricing_tier_range_label");
    EXPECT_EQ(Ops::volumeLabelForTier(0, QStringLiteral("en"), tiers),
              QString(range).replace("{min}", "0.00").replace("{max}", "12.50"));
    QString germanRange = LabelTranslation::translate(
        QStringLiteral("volume_pricing_tier_range_label"), QStringLiteral("de"));
    // A tier's range ends at the next tier's minimum, here from 12.5 to 1500, and German swaps the
    // comma and the point.
    EXPECT_EQ(Ops::volumeLabelForTier(1, QStringLiteral("de"), tiers),
              germanRange.replace("{min}", "12,50").replace("{max}", "1.500,00"));
    QString above = translated("volume_pricing_tier_above_label");
    // The last tier has no upper end, so its label carries a single volume.
    EXPECT_EQ(Ops::volumeLabelForTier(2, QStringLiteral("en"), tiers),
              above.replace("{volume}", "1,500.00"));
}

} // namespace
