/*
 * Checks the logic behind the thickness recipe without any widgets: labels and slot keys, band
 * lines for display, steps held as texts, and the model behind the sheet that edits one slot. A
 * ladder of n steps describes n + 1 bands. Each band between two steps is held twice, as the lower
 * step's thickness above and the upper step's thickness below or equal, and much of the testing is
 * about keeping those two in agreement. Texts are read and written in the given language, and
 * errors are compared as message keys.
 */
#include "features/parameters/models/base_volume_rule_texts.h"
#include "features/parameters/models/recipe_value_view.h"
#include "features/parameters/models/volume_thickness_editor_model.h"
#include "features/parameters/utils/thickness_rules_format.h"

#include "core/models/thickness_rules.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

using namespace features;
using namespace features::parameters;

namespace {

using Rule = BaseVolumeThresholdRule;

QList<Rule> rulesOf(const VolumeThicknessEditorModel &model)
{
    return model.buildRules();
}

TEST(ThicknessRulesFormatTest, LabelsEqualityAndValidationFollowTheLanguageAndTheCanonicalThickness)
{
    // The decimal sign follows the language, and whole numbers are shown without decimals, so 2 mm
    // looks the same in English and Turkish.
    const struct {
        double mm;
        const char *language;
        const char *label;
    } labels[] = {{1.5, "en", "1.5 mm"}, {1.5, "tr", "1,5 mm"}, {1.5, "de", "1,5 mm"}, {2, "en", "2 mm"}, {2, "tr", "2 mm"}};
    for (const auto &row : labels)
        EXPECT_EQ(ThicknessRulesFormat::mmLabel(row.mm, QString::fromLatin1(row.language)), QString::fromUtf8(row.label))
            << row.mm << " " << row.language;

    // Small deviations count as the same thickness: 2.04 matches 2.0 and 1.34 matches 1.3, each
    // 0.04 apart, while 1.25 and 1.2, 0.05 apart, are different.
    const struct {
        double a;
        double b;
        bool same;
    } pairs[] = {{2.04, 2.0, true}, {1.34, 1.3, true}, {1.0005, 1.0, true}, {1.2, 1.5, false}, {1.25, 1.2, false}};
    for (const auto &row : pairs)
        EXPECT_EQ(ThicknessRulesFormat::mmEquals(row.a, row.b), row.same) << row.a << " vs " << row.b;

    // No error means the text is valid. Blank text, spaces included, is reported as missing,
    // whereas text that is not a number shares the message for zero and negative values.
    const struct {
        const char *text;
        const char *language;
        std::optional<QString> error;
    } texts[] = {{"", "en", QStringLiteral("please_enter_value")},
                 {"  ", "en", QStringLiteral("please_enter_value")},
                 {"0", "en", QStringLiteral("thickness_rules_positive_required")},
                 {"-1", "en", QStringLiteral("thickness_rules_positive_required")},
                 {"abc", "en", QStringLiteral("thickness_rules_positive_required")},
                 {"1,5", "tr", std::nullopt},
                 {"1.5", "en", std::nullopt}};
    for (const auto &row : texts)
        EXPECT_EQ(ThicknessRulesFormat::positiveValidator(QString::fromLatin1(row.text), QString::fromLatin1(row.language)),
                  row.error)
            << row.text;
}

TEST(ThicknessRulesFormatTest, SixteenSlotsInPageOrderAddressTheProfile)
{
    const QStringList &keys = ThicknessRulesFormat::slotKeys();
    // The sum is one roof slot, 1 + 2 + 3 + 4 = 10 layer slots, three bases, tension and post. The
    // layers of a count follow those of the smaller counts, so normalLayer_4_4 is at index 1 + 6 +
    // 3 = 10.
    ASSERT_EQ(keys.size(), 16);
    EXPECT_EQ(keys.first(), QStringLiteral("roofNormal"));
    EXPECT_EQ(keys.at(1), QStringLiteral("normalLayer_1_1"));
    EXPECT_EQ(keys.at(10), QStringLiteral("normalLayer_4_4"));
    EXPECT_EQ(keys.mid(11), (QStringList{"baseLow", "baseK3", "baseK4", "tension", "post"}));
    EXPECT_EQ(ThicknessRulesFormat::normalLayerSlotKey(3, 2), QStringLiteral("normalLayer_3_2"));

    const struct {
        int k;
        const char *base;
    } bases[] = {{1, "baseLow"}, {2, "baseLow"}, {3, "baseK3"}, {4, "baseK4"}};
    for (const auto &row : bases)
        EXPECT_EQ(ThicknessRulesFormat::baseSlotKeyForLayerCount(row.k), QString::fromLatin1(row.base));

    const MaterialThicknessProfile &chrome = ThicknessRules::defaultChromeProfile();
    EXPECT_EQ(ThicknessRulesFormat::slotValue(chrome, QStringLiteral("baseLow")), chrome.baseForLowK());
    // Layer numbers in the key start at 1 but the list starts at 0, so layer 2 of three is read at
    // index 1.
    EXPECT_EQ(ThicknessRulesFormat::slotValue(chrome, QStringLiteral("normalLayer_3_2")),
              chrome.normalLayerMmByK().at(3).at(1));
    // A two-layer recipe has no third layer. Such a key yields an empty value instead of reading
    // past the end of the list.
    EXPECT_EQ(ThicknessRulesFormat::slotValue(chrome, QStringLiteral("normalLayer_2_3")), VolumeAwareThickness());
}

// A rule holds the threshold, the thickness up to and including it, and the thickness above it.
// Neighbouring rules share a band, so thresholds 40 and 80 give three lines: up to 40, between 40
// and 80, and above 80.
TEST(RecipeValueViewTest, BandLinesListTheLadderInThresholdOrder)
{
    // The default stainless base of one and two layers: 1.2 mm up to 40 m³, 1.5 mm above.
    EXPECT_EQ(RecipeValueView::volumeBandLines({Rule(40, 1.2, 1.5)}, QStringLiteral("en")),
              (QList<RecipeBandLine>{{"Up to 40 m³", "1.2 mm"}, {"Above 40 m³", "1.5 mm"}}));
    // Stored out of order, shown sorted; n steps give n + 1 lines.
    EXPECT_EQ(RecipeValueView::volumeBandLines({Rule(80, 2.0, 2.5), Rule(40, 1.5, 2.0)}, QStringLiteral("tr")),
              (QList<RecipeBandLine>{{"40 m³'e kadar", "1,5 mm"}, {"40 – 80 m³", "2 mm"}, {"80 m³ üzeri", "2,5 mm"}}));
    // The exception to n + 1 lines: without steps there is no band to show at all.
    EXPECT_TRUE(RecipeValueView::volumeBandLines({}, QStringLiteral("en")).isEmpty());
}

TEST(BaseVolumeRuleTextsTest, StepsAreReadLinkedAndUnparsableTextsGiveZero)
{
    const QList<BaseVolumeRuleTexts> steps{{"40", "1,2", "1,5"}, {"80", "9", "2"}, {"x", "2", ""}};
    // From the second step on, the thickness below comes from the previous step's thickness above,
    // so the 9 typed in the second step is ignored in favour of 1,5. The unreadable threshold x
    // and the empty last thickness both become 0.
    EXPECT_EQ(BaseVolumeRuleTexts::toRules(steps, QStringLiteral("tr")),
              (QList<Rule>{Rule(40, 1.2, 1.5), Rule(80, 1.5, 2), Rule(0, 2, 0)}));

    // syncLinks changes the list it is given, hence the copy. It carries over the text as typed,
    // so the 9 becomes "1,5" with its comma.
    QList<BaseVolumeRuleTexts> linked = steps;
    BaseVolumeRuleTexts::syncLinks(linked);
    EXPECT_EQ(linked.at(1).belowOrEqual, QStringLiteral("1,5"));
    EXPECT_EQ(linked.at(2).belowOrEqual, QStringLiteral("2"));
}

TEST(VolumeThicknessEditorModelTest, OpeningDerivesTheDefaultStepFromTheOptions)
{
    const struct {
        QList<double> options;
        VolumeAwareThickness current;
        QString fixedText;
        Rule step;
    } cases[] = {
        // Switching a 1.2 mm slot to volume offers 1.2 mm up to 40 m³ and the next option above.
        {{0.8, 1.2, 1.5}, VolumeAwareThickness::fixed(1.2), "1.2", Rule(40, 1.2, 1.5)},
        // Already the thickest option: both sides keep it.
        {{0.8, 1.5}, VolumeAwareThickness::fixed(1.5), "1.5", Rule(40, 1.5, 1.5)},
        // Above every option with several of them: the last option.
        {{0.8, 1.2}, VolumeAwareThickness::fixed(2.0), "2", Rule(40, 2.0, 1.2)},
        // No value: the first option, or 1.5 without options.
        {{0.8, 1.2}, VolumeAwareThickness(), "0.8", Rule(40, 0.8, 1.2)},
        {{}, VolumeAwareThickness(), "1.5", Rule(40, 1.5, 1.5)},
    };
    // None of the rows starts with a ladder, so the model opens in fixed mode. Turning on volume
    // then yields one complete step without further input: threshold 40, with the fixed thickness
    // as its lower band.
    for (const auto &row : cases) {
        VolumeThicknessEditorModel model(row.options, row.current, QStringLiteral("en"));
        EXPECT_FALSE(model.byVolume());
        EXPECT_EQ(model.fixedText(), row.fixedText);
        model.setByVolume(true);
        EXPECT_EQ(rulesOf(model), QList<Rule>{row.step}) << qPrintable(row.fixedText);
    }

    VolumeThicknessEditorModel ladder({0.8, 1.2, 1.5}, VolumeAwareThickness::ladder({Rule(40, 1.2, 1.5)}),
                                      QStringLiteral("tr"));
    EXPECT_TRUE(ladder.byVolume());
    // A slot that holds a ladder still needs a fixed value in case the user switches mode; it is
    // taken from the lowest band, here 1.2 mm.
    EXPECT_EQ(ladder.fixedText(), QStringLiteral("1,2"));
    EXPECT_EQ(ladder.steps(), (QList<BaseVolumeRuleTexts>{{"40", "1,2", "1,5"}}));
}

TEST(VolumeThicknessEditorModelTest, AddingAndRemovingBandsKeepsTheLadderLinked)
{
    const QList<double> options{0.8, 1.2, 1.5, 2.0};
    VolumeThicknessEditorModel model(options, VolumeAwareThickness::ladder({Rule(60, 1.2, 1.5)}), QStringLiteral("en"));

    // The new threshold lies 40 above the last; the former top band keeps its 1.5 mm.
    model.addMiddleTier();
    EXPECT_EQ(rulesOf(model), (QList<Rule>{Rule(60, 1.2, 1.5), Rule(100, 1.5, 2.0)}));
    // Two steps make three bands. Only a band between two thresholds can be removed, so the lowest
    // and the top band refuse.
    EXPECT_EQ(model.bandCount(), 3);
    EXPECT_FALSE(model.canRemoveBand(0));
    EXPECT_TRUE(model.canRemoveBand(1));
    EXPECT_FALSE(model.canRemoveBand(2));

    // The top band already has the thickest option: the new top band takes the second option.
    model.addMiddleTier();
    // The threshold is 100 + 40 = 140, and the lower side takes over the former top band's 2 mm.
    EXPECT_EQ(rulesOf(model).last(), Rule(140, 2.0, 1.2));

    // A middle band's thickness is the step below's above and the step above's below-or-equal.
    model.setBandMm(1, 2.0);
    // Band 1 lies between steps 0 and 1, so one change has to reach both of them; otherwise the
    // steps would disagree about the same band.
    EXPECT_EQ(model.steps().at(0).above, QStringLiteral("2"));
    EXPECT_EQ(model.steps().at(1).belowOrEqual, QStringLiteral("2"));
    EXPECT_EQ(model.bandMmText(1), QStringLiteral("2"));

    // Removing the middle band joins it with the band above: its thickness stays, up to 140.
    model.removeTier(1);
    // Before the removal the thresholds are 60, 100 and 140, and both bands between them are at 2
    // mm. Dropping 100 leaves a single 2 mm band from 60 to 140.
    EXPECT_EQ(rulesOf(model), (QList<Rule>{Rule(60, 1.2, 2.0), Rule(140, 2.0, 1.2)}));
    // This drops the 140 step, leaving the one at 60. The next call then finds a single step and
    // has no effect.
    model.removeTier(1);
    model.removeTier(0);
    EXPECT_EQ(rulesOf(model), (QList<Rule>{Rule(60, 1.2, 2.0)})) << "the last step is never removed";
}

TEST(VolumeThicknessEditorModelTest, SavingNeedsInventoryThicknessesDistinctThresholdsAndAChange)
{
    const QList<double> options{0.8, 1.2, 1.5};
    // The bands are 1.2 mm up to 40, 1.5 mm up to 80 and 0.8 mm above. Each row below makes its
    // edits against this ladder.
    const VolumeAwareThickness stored = VolumeAwareThickness::ladder({Rule(40, 1.2, 1.5), Rule(80, 1.5, 0.8)});

    // Thresholds have to be positive and distinct but not ascending, so 20 after 40 is accepted.
    // Moving 80 to 80.0005 is too small to count as a change. Switching to fixed can be saved
    // straight away because the model starts from the lowest band, 1.2 mm, which is one of the
    // options.
    const struct {
        const char *name;
        std::function<void(VolumeThicknessEditorModel &)> edit;
        bool canSave;
    } cases[] = {
        {"unchanged", [](auto &) {}, false},
        {"threshold moved", [](auto &m) { m.setThresholdText(1, QStringLiteral("90")); }, true},
        {"threshold moved by less than 0.001", [](auto &m) { m.setThresholdText(1, QStringLiteral("80.0005")); }, false},
        {"equal thresholds", [](auto &m) { m.setThresholdText(1, QStringLiteral("40")); }, false},
        // Kept in step with the rules validator, which refuses a computed gap under 0.001.
        {"thresholds 0.001 apart", [](auto &m) { m.setThresholdText(1, QStringLiteral("40.001")); }, false},
        {"thresholds 0.002 apart", [](auto &m) { m.setThresholdText(1, QStringLiteral("40.002")); }, true},
        {"out of order", [](auto &m) { m.setThresholdText(1, QStringLiteral("20")); }, true},
        {"threshold not a number", [](auto &m) { m.setThresholdText(0, QStringLiteral("x")); }, false},
        {"threshold zero", [](auto &m) { m.setThresholdText(0, QStringLiteral("0")); }, false},
        {"thickness outside the inventory", [](auto &m) { m.setBandMm(2, 2.5); }, false},
        {"band thickness changed", [](auto &m) { m.setBandMm(2, 1.2); }, true},
        {"to fixed at an option", [](auto &m) { m.setByVolume(false); }, true},
        {"to fixed outside the inventory", [](auto &m) { m.setByVolume(false); m.setFixedMm(2.0); }, false},
    };
    // A fresh model for each row keeps one edit from leaking into the next. result() must hold a
    // value exactly when canSave() is true, so callers can rely on either.
    for (const auto &row : cases) {
        VolumeThicknessEditorModel model(options, stored, QStringLiteral("en"));
        row.edit(model);
        EXPECT_EQ(model.canSave(), row.canSave) << row.name;
        EXPECT_EQ(model.result().has_value(), row.canSave) << row.name;
    }

    VolumeThicknessEditorModel empty({}, VolumeAwareThickness::fixed(1.2), QStringLiteral("en"));
    // The value really changes here, from 1.2 to 1.5, so the empty inventory alone is what
    // prevents saving.
    empty.setFixedMm(1.5);
    EXPECT_FALSE(empty.canSave()) << "nothing can be chosen without an inventory";
    EXPECT_EQ(VolumeThicknessEditorModel::pickerError(QStringLiteral("1.5"), {}, QStringLiteral("en")),
              QStringLiteral("thickness_rules_chip_required"));
    // The text is read in the given language before it is compared: "1,5" in Turkish is the option
    // 1.5.
    EXPECT_EQ(VolumeThicknessEditorModel::pickerError(QStringLiteral("1,5"), options, QStringLiteral("tr")), std::nullopt);
    EXPECT_EQ(VolumeThicknessEditorModel::pickerError(QStringLiteral("0"), options, QStringLiteral("en")),
              QStringLiteral("thickness_rules_chip_required"));
}

TEST(VolumeThicknessEditorModelTest, TheResultIsTheModeChosenAtSaveWithStepsInTheOrderShown)
{
    const QList<double> options{0.8, 1.2, 1.5};
    VolumeThicknessEditorModel model(options, VolumeAwareThickness::fixed(1.2), QStringLiteral("en"));
    // Volume mode starts with 1.2 mm up to 40 and 1.5 mm above. The added step begins at 80 with
    // 1.5 mm below it and, as 1.5 is already the thickest option, the second option, 1.2 mm,
    // above. Its threshold is then changed to 20, below the first one.
    model.setByVolume(true);
    model.addMiddleTier();
    model.setThresholdText(1, QStringLiteral("20"));

    // Back to fixed and to volume again: the ladder is kept as edited.
    model.setByVolume(false);
    model.setFixedMm(0.8);
    EXPECT_EQ(model.result(), VolumeAwareThickness::fixed(0.8)) << "fixed mode returns no ladder";
    // The existing steps are brought back, not derived again from the fixed value: the lowest band
    // is still 1.2 mm although the fixed thickness is now 0.8 mm.
    model.setByVolume(true);
    EXPECT_EQ(model.result(), VolumeAwareThickness::ladder({Rule(40, 1.2, 1.5), Rule(20, 1.5, 1.2)}))
        << "thresholds out of order are returned as shown";
    EXPECT_EQ(model.formattedThreshold(1), QStringLiteral("20"));
    // An unreadable threshold is shown as an ellipsis, so a label built from it still has
    // something in its place.
    model.setThresholdText(1, QStringLiteral("abc"));
    EXPECT_EQ(model.formattedThreshold(1), QStringLiteral("…"));
}

} // namespace
