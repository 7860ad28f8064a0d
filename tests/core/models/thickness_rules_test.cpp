/*
 * Checks that thickness rules survive being written as JSON and read back, and that damaged or
 * older JSON falls back to defaults piece by piece. Most tests read a small chrome profile through
 * the full rules reader and compare single fields with the default chrome profile, so a bad entry
 * costs only its own field or row. A thickness is either one fixed value in millimetres or a
 * ladder of volume thresholds, and the tests cover both forms.
 */
#include "core/models/thickness_rules.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace core;

namespace {

// A chrome profile read from `profileJson` with the chrome default as fallback.
MaterialThicknessProfile chromeFrom(const char *profileJson)
{
    // Text that does not parse gives an empty object and so a profile made of defaults. A fallback
    // case therefore proves something only while its text is valid JSON.
    const QJsonObject profile = QJsonDocument::fromJson(QByteArray(profileJson)).object();
    return ThicknessRules::fromJson(QJsonObject{{QStringLiteral("chrome"), profile}}).chrome();
}

const MaterialThicknessProfile &chromeDefault()
{
    return ThicknessRules::defaultChromeProfile();
}

TEST(ThicknessRulesTest, DefaultsSurviveTheTextRoundTripAndBadTextGivesDefaults)
{
    const ThicknessRules defaults = ThicknessRules::defaults();
    EXPECT_EQ(ThicknessRules::fromJsonString(defaults.toJsonString()), defaults);
    // The rule's numbers are the threshold, the thickness at or below it and the thickness above
    // it: up to 40 gives 1.5, beyond that 2.0.
    EXPECT_EQ(defaults.galvanized().baseForLowK().volumeRules().first(), BaseVolumeThresholdRule(40, 1.5, 2.0));
    EXPECT_EQ(defaults.galvanized().normalLayerMmByK().at(4).first(), VolumeAwareThickness::fixed(3.0));

    // Absent text, empty text, a top level that is not an object and cut-off JSON all have to end
    // in the same defaults.
    for (const auto &text : {std::optional<QString>(), std::optional<QString>(QString()),
                             std::optional<QString>(QStringLiteral("[1, 2]")),
                             std::optional<QString>(QStringLiteral("{\"chrome\": "))}) {
        EXPECT_EQ(ThicknessRules::fromJsonString(text), defaults);
    }
    EXPECT_EQ(ThicknessRules::fromJson(QJsonValue(5)), defaults);
    // One material that is not a map falls back on its own; the other is still read.
    const ThicknessRules mixed = ThicknessRules::fromJson(QJsonDocument::fromJson(
        R"({"chrome": 3, "galvanized": {"roofOfficialMm": 2.0}})").object());
    EXPECT_EQ(mixed.chrome(), chromeDefault());
    EXPECT_EQ(mixed.galvanized().roofOfficialMm(), 2.0);
}

TEST(ThicknessRulesTest, EditedRulesRoundTrip)
{
    MaterialThicknessProfile::NormalLayerTable normal = chromeDefault().normalLayerMmByK();
    // Row 2 mixes a two-rung ladder with a fixed value, so the round trip has to keep both forms
    // and their order within one row.
    normal[2] = {VolumeAwareThickness::ladder({BaseVolumeThresholdRule(20, 1.5, 2.0), BaseVolumeThresholdRule(60, 2.0, 2.5)}),
                 VolumeAwareThickness::fixed(1.2)};
    const MaterialThicknessProfile edited(VolumeAwareThickness::fixed(1.0), 2.0, normal, chromeDefault().officialLayerMmByK(),
                                          VolumeAwareThickness::fixed(1.5), chromeDefault().baseForK3Mm(),
                                          chromeDefault().baseForK4Mm(), chromeDefault().tensionThicknessMm(),
                                          chromeDefault().postThicknessMm());
    // copyWith gets only the chrome profile, so galvanized has to stay at its default, as checked
    // below.
    const ThicknessRules rules = ThicknessRules::defaults().copyWith(edited);
    EXPECT_EQ(ThicknessRules::fromJsonString(rules.toJsonString()), rules);
    EXPECT_EQ(rules.galvanized(), ThicknessRules::defaultGalvanizedProfile());
    // A fixed base writes no copy of the ladder; the default's ladder writes both forms.
    EXPECT_FALSE(edited.toJson().contains(QStringLiteral("baseVolumeRules")));
    EXPECT_TRUE(chromeDefault().toJson().contains(QStringLiteral("baseVolumeRules")));
}

TEST(ThicknessRulesTest, ReadsLayerTablesRowByRow)
{
    const MaterialThicknessProfile profile = chromeFrom(R"({
        "normalLayersByK": {"1": [1.0]},
        "normalLayerMmByK": {"1": [3.0]},
        "officialLayerMmByK": {"3": [2.5, "x", 2.0, 1.5], "2": [1.0], "5": [1, 1, 1, 1, 1], "x": [1]}
    })");
    // When both keys hold the row, normalLayersByK wins over normalLayerMmByK, so the value is 1.0
    // and not 3.0.
    EXPECT_EQ(profile.normalLayerMmByK().at(1), QList<VolumeAwareThickness>{VolumeAwareThickness::fixed(1.0)});
    EXPECT_EQ(profile.normalLayerMmByK().at(3), chromeDefault().normalLayerMmByK().at(3));
    // The unreadable "x" is dropped before the length is checked: four entries become three, which
    // fits key 3, and the row is accepted.
    EXPECT_EQ(profile.officialLayerMmByK().at(3), (QList<double>{2.5, 2.0, 1.5}));
    // A row of the wrong length is ignored and the default row used.
    EXPECT_EQ(profile.officialLayerMmByK().at(2), chromeDefault().officialLayerMmByK().at(2));
    // The tables keep four rows: "5" and "x" add none, even though the row for "5" has five
    // entries.
    EXPECT_EQ(profile.officialLayerMmByK().size(), 4u);
    EXPECT_EQ(profile.normalLayerMmByK().size(), 4u);
}

TEST(ThicknessRulesTest, UnreadableThicknessesFallBackToTheDefault)
{
    // A thickness or threshold of 0 is as unusable as a negative one, in the plain, the fixedMm
    // and the ladder form alike. Numeric text such as "1.5" is not converted here.
    for (const char *roof : {R"({"roofNormalMm": 0})", R"({"roofNormalMm": -1})", R"({"roofNormalMm": {"fixedMm": 0}})",
                             R"({"roofNormalMm": [{"thresholdM3": 0, "belowOrEqualMm": 1, "aboveMm": 2}]})",
                             R"({"roofNormalMm": "1.5"})"}) {
        EXPECT_EQ(chromeFrom(roof).roofNormalMm(), chromeDefault().roofNormalMm()) << roof;
    }
    EXPECT_EQ(chromeFrom(R"({"roofNormalMm": {"fixedMm": 1.2}})").roofNormalMm(), VolumeAwareThickness::fixed(1.2));
    // Unreadable rungs are dropped, readable ones kept.
    EXPECT_EQ(chromeFrom(R"({"baseForK3Mm": [{"thresholdM3": 30, "belowOrEqualMm": 2, "aboveMm": 2.5}, {"thresholdM3": 1}]})")
                  .baseForK3Mm(),
              VolumeAwareThickness::ladder({BaseVolumeThresholdRule(30, 2, 2.5)}));
}

TEST(ThicknessRulesTest, ReadsTheOlderBaseForms)
{
    // The three flat keys make a one-rung ladder: 1.2 up to a volume of 30 and 1.5 above it. If
    // the low value is 0 or left out, the other two are not used on their own and the default
    // applies.
    EXPECT_EQ(chromeFrom(R"({"baseVolumeThresholdM3": 30, "baseLowVolumeMm": 1.2, "baseHighVolumeMm": 1.5})").baseForLowK(),
              VolumeAwareThickness::ladder({BaseVolumeThresholdRule(30, 1.2, 1.5)}));
    EXPECT_EQ(chromeFrom(R"({"baseVolumeThresholdM3": 30, "baseLowVolumeMm": 0, "baseHighVolumeMm": 1.5})").baseForLowK(),
              chromeDefault().baseForLowK());
    EXPECT_EQ(chromeFrom(R"({"baseVolumeThresholdM3": 30, "baseHighVolumeMm": 1.5})").baseForLowK(), chromeDefault().baseForLowK());
    EXPECT_EQ(chromeFrom(R"({"baseVolumeRules": [{"thresholdM3": 10, "belowOrEqualMm": 2, "aboveMm": 3}]})").baseForLowK(),
              VolumeAwareThickness::ladder({BaseVolumeThresholdRule(10, 2, 3)}));
    // With both keys present baseForLowK wins, so the result is the fixed 2.5 and the ladder in
    // baseVolumeRules has no effect.
    EXPECT_EQ(chromeFrom(R"({"baseForLowK": 2.5, "baseVolumeRules": [{"thresholdM3": 10, "belowOrEqualMm": 2, "aboveMm": 3}]})")
                  .baseForLowK(),
              VolumeAwareThickness::fixed(2.5));
}

TEST(ThicknessRulesTest, CollectsEveryThicknessInFirstSeenOrder)
{
    // Values come out once each, in the order they are first met and not sorted, which is why 1.5
    // stands before 0.8. Reordering the collection steps would change this list.
    EXPECT_EQ(chromeDefault().collectThicknessMmValues(), (QList<double>{1.5, 0.8, 1.2, 2.0, 2.5, 3.0}));
}

} // namespace
