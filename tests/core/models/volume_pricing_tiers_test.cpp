/*
 * Checks how volume pricing tiers are read from text, brought into order and given unique ids. The
 * resolver accepts a current form with a minimum volume per tier and an upper-bound form that it
 * converts, and it throws on malformed text. The list helper then replaces unusable ids and sorts
 * by minimum, in that order in the test here. Results are compared through one shared function
 * that can leave generated ids out.
 */
#include "core/models/pricing_rule_format_exception.h"
#include "core/models/volume_pricing_tier_list_helper.h"
#include "core/models/volume_pricing_tier_resolver.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

using namespace core;

namespace {

// An empty id means that the tier's id is not compared, as needed for generated ids that cannot be
// known beforehand.
struct Expected {
    QString id;
    double min;
    double margin;
    double discount;
};

void expectTiers(const QList<VolumePricingTier> &tiers, const QList<Expected> &expected)
{
    // Fatal because the loop indexes both lists by the same position. It leaves only this
    // function, so the calling test goes on after a failure.
    ASSERT_EQ(tiers.size(), expected.size());
    for (qsizetype i = 0; i < tiers.size(); ++i) {
        if (!expected[i].id.isEmpty()) {
            EXPECT_EQ(tiers[i].id(), expected[i].id) << i;
        }
        EXPECT_EQ(tiers[i].minVolumeM3(), expected[i].min) << i;
        EXPECT_EQ(tiers[i].marginPercent(), expected[i].margin) << i;
        EXPECT_EQ(tiers[i].maxDiscountPercent(), expected[i].discount) << i;
    }
}

TEST(VolumePricingTiersTest, TextRoundTrip)
{
    const QList<VolumePricingTier> tiers{VolumePricingTier(QStringLiteral("a"), 0, 30, 20),
                                         VolumePricingTier(QStringLiteral("b"), 12.5, 25, 10)};
    EXPECT_EQ(VolumePricingTierResolver::parseTiersJson(VolumePricingTierResolver::encodeTiersJson(tiers)), tiers);
    EXPECT_TRUE(VolumePricingTierResolver::parseTiersJson(QStringLiteral("[]")).isEmpty());
}

TEST(VolumePricingTiersTest, ConvertsTheUpperBoundForm)
{
    // Tiers are ordered by upper bound with the open-ended one last, and each bound becomes the
    // minimum of the next tier. A, up to 10, therefore starts at 0, and B starts at 10 although it
    // is listed first.
    expectTiers(VolumePricingTierResolver::parseTiersJson(QStringLiteral(
                    R"([{"id": "B", "maxVolumeM3": null, "marginPercent": 20, "maxDiscountPercent": 5},
                        {"id": "A", "maxVolumeM3": 10, "marginPercent": 30, "maxDiscountPercent": 15}])")),
                {{QStringLiteral("A"), 0, 30, 15}, {QStringLiteral("B"), 10, 20, 5}});
    // Without an open-ended tier the highest bound has nothing above it.
    expectTiers(VolumePricingTierResolver::parseTiersJson(QStringLiteral(
                    R"([{"id": "C", "maxVolumeM3": 50, "marginPercent": 10, "maxDiscountPercent": 1},
                        {"id": "A", "maxVolumeM3": 10, "marginPercent": 30, "maxDiscountPercent": 3}])")),
                {{QStringLiteral("A"), 0, 30, 3}, {QStringLiteral("C"), 10, 10, 1}});
    // Only open-ended tiers: the first one from 0.
    expectTiers(VolumePricingTierResolver::parseTiersJson(QStringLiteral(
                    R"([{"id": "X", "marginPercent": 22, "maxDiscountPercent": 7, "maxVolumeM3": null},
                        {"id": "Y", "marginPercent": 1, "maxDiscountPercent": 1}])")),
                {{QStringLiteral("X"), 0, 22, 7}});
}

TEST(VolumePricingTiersTest, RefusesMalformedText)
{
    // The top level must be an array of objects, marginPercent is required, and a bound given as
    // text is refused. One bad item fails the whole text, so no partial list comes back.
    const char *bad[] = {
        "not json",
        R"({"id": "a"})",
        R"([1])",
        // one item in the current form makes the whole array current; the others then lack it
        R"([{"minVolumeM3": 0, "marginPercent": 1, "maxDiscountPercent": 1}, {"maxVolumeM3": 5, "marginPercent": 1, "maxDiscountPercent": 1}])",
        R"([{"minVolumeM3": 0, "maxDiscountPercent": 1}])",
        R"([{"maxVolumeM3": "5", "marginPercent": 1, "maxDiscountPercent": 1}])",
    };
    for (const char *text : bad)
        EXPECT_THROW(VolumePricingTierResolver::parseTiersJson(QString::fromLatin1(text)), PricingRuleFormatException) << text;
}

TEST(VolumePricingTiersTest, GeneratesIdsWhereMissingOrRepeated)
{
    const QList<VolumePricingTier> read = VolumePricingTierResolver::parseTiersJson(QStringLiteral(
        R"([{"id": "same", "minVolumeM3": 10, "marginPercent": 1, "maxDiscountPercent": 1},
            {"id": "same", "minVolumeM3": 0, "marginPercent": 2, "maxDiscountPercent": 2},
            {"id": "", "minVolumeM3": 5, "marginPercent": 3, "maxDiscountPercent": 3},
            {"id": 7, "minVolumeM3": 5, "marginPercent": 4, "maxDiscountPercent": 4}])"));
    // The order of the two calls matters. Ids are settled in stored order, so the tier at 10 keeps
    // "same" and the later one at 0 gets a new id; sorting first would turn that round.
    const QList<VolumePricingTier> unique =
        VolumePricingTierListHelper::normalizeOrder(VolumePricingTierListHelper::ensureUniqueIds(read));
    // Sorted by minimum; equal minimums keep their order.
    expectTiers(unique, {{QString(), 0, 2, 2}, {QString(), 5, 3, 3}, {QString(), 5, 4, 4}, {QStringLiteral("same"), 10, 1, 1}});
    // Four entries in the set prove that ids generated within one call also differ from each
    // other.
    QSet<QString> ids;
    const QRegularExpression shape(QStringLiteral("^tier_\\d+_\\d+$"));
    for (const VolumePricingTier &tier : unique) {
        ids.insert(tier.id());
        if (tier.id() != u"same") {
            EXPECT_TRUE(shape.match(tier.id()).hasMatch()) << tier.id().toStdString();
        }
    }
    EXPECT_EQ(ids.size(), 4);

    // One margin and one discount become a single tier starting at 0. Each call generates a new
    // id, so two results with equal numbers still differ.
    const QList<VolumePricingTier> legacy = VolumePricingTierResolver::migrateFromLegacy(30, 15);
    expectTiers(legacy, {{QString(), 0, 30, 15}});
    EXPECT_NE(legacy.first().id(), VolumePricingTierResolver::migrateFromLegacy(30, 15).first().id());
}

} // namespace
