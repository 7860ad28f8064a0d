/*
 * Checks that thickness snapshots are read only when complete and numeric, from plain JSON as well
 * as from the typed form that FirestoreJson makes of it. Reading gives an optional, so unusable
 * input leaves an empty result and not a partly filled snapshot. A last test covers the lookup of
 * single layers.
 */
#include "core/utils/firestore_json.h"
#include "features/calculator/domain/resolved_thickness_snapshot.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace features;
using namespace features::calculator;

namespace {

QJsonValue parse(const char *json)
{
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(json));
    // Text that does not parse also ends up here as an empty array, so a mistyped bad case would
    // still be rejected, but for the wrong reason.
    return document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
}

TEST(ResolvedThicknessSnapshotTest, ReadsOnlyCompleteNumericSnapshots)
{
    const auto full = ResolvedThicknessSnapshot::tryParse(parse(
        R"({"roofMm": 0.8, "baseMm": 2, "layerMm": [2, 1.5, 1.2], "tensionMm": 1.5, "postMm": 2})"));
    ASSERT_TRUE(full);
    EXPECT_EQ(*full, (ResolvedThicknessSnapshot{0.8, 2, {2, 1.5, 1.2}, 1.5, 2}));
    EXPECT_EQ(ResolvedThicknessSnapshot::tryParse(full->toJson()), full);
    // A document holds the same map with typed numbers.
    EXPECT_EQ(ResolvedThicknessSnapshot::tryParse(core::FirestoreJson::toValue(full->toJson())), full);

    // An empty layer list counts as complete, and it must survive the typed form as a list.
    const auto noLayers = ResolvedThicknessSnapshot::tryParse(
        parse(R"({"roofMm": 1, "baseMm": 1, "layerMm": [], "tensionMm": 1, "postMm": 1})"));
    ASSERT_TRUE(noLayers);
    EXPECT_TRUE(noLayers->layerMm.isEmpty());
    EXPECT_EQ(ResolvedThicknessSnapshot::tryParse(core::FirestoreJson::toValue(
                  parse(R"({"roofMm": 1, "baseMm": 1, "layerMm": [], "tensionMm": 1, "postMm": 1})"))),
              noLayers);

    // Each input breaks one rule, and one bad layer is enough to reject the whole snapshot.
    for (const char *bad : {
             R"({"roofMm": 1, "baseMm": 1, "layerMm": [1, "x", 2], "tensionMm": 1, "postMm": 1})",
             R"({"roofMm": 1, "baseMm": 1, "layerMm": [1], "tensionMm": 1})",
             R"({"roofMm": "1", "baseMm": 1, "layerMm": [1], "tensionMm": 1, "postMm": 1})",
             R"({"roofMm": 1, "baseMm": 1, "layerMm": 1, "tensionMm": 1, "postMm": 1})",
             R"([1, 2])",
         }) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(ResolvedThicknessSnapshot::tryParse(parse(bad)));
        EXPECT_FALSE(ResolvedThicknessSnapshot::tryParse(core::FirestoreJson::toValue(parse(bad))));
    }
}

TEST(ResolvedThicknessSnapshotTest, LayersBeyondTheStoredListAreZero)
{
    const ResolvedThicknessSnapshot snapshot{0.8, 2, {2, 1.5}, 1.5, 2};
    // Layers count from 1, so layer 0 lies outside the list just as layer 3 does.
    EXPECT_EQ(snapshot.layerThicknessMm(1), 2);
    EXPECT_EQ(snapshot.layerThicknessMm(2), 1.5);
    EXPECT_EQ(snapshot.layerThicknessMm(3), 0);
    EXPECT_EQ(snapshot.layerThicknessMm(0), 0);
}

} // namespace
