/*
 * Checks the small models behind the list editors, which hold what is being typed and decide
 * whether it may be confirmed, and the functions that change a list by position. A payment draft
 * keeps the sign apart from the typed digits and joins the two when the percentage is read. The
 * list functions return a new list, and the caller's list stays as it was.
 */
#include "features/parameters/models/payment_type_editor_draft.h"
#include "features/parameters/models/production_stage_editor_draft.h"
#include "features/parameters/utils/parameters_list_edits.h"

#include <gtest/gtest.h>

using namespace features;
using namespace features::parameters;

namespace {

TEST(PaymentTypeEditorDraftTest, ReadsTheAdjustmentAsTypedWithTheToggledSign)
{
    struct Case {
        const char *language;
        QString typed;
        bool negative;
        double expected;
    };
    // Unfinished input is tolerated: a lone comma counts as 0 and "5," as 5. The size is capped at
    // 99 in both directions, so 99,99 gives 99 or -99. A comma does not parse as a decimal mark in
    // English, so 7,25 gives 0 there.
    const QList<Case> cases = {
        {"tr", QString(), false, 0},
        {"tr", QStringLiteral(","), false, 0},
        {"tr", QStringLiteral("5,"), false, 5},
        {"tr", QStringLiteral("2,5"), true, -2.5},
        {"tr", QStringLiteral("99,99"), false, 99},
        {"tr", QStringLiteral("99,99"), true, -99},
        {"en", QStringLiteral("7.25"), false, 7.25},
        {"en", QStringLiteral("7,25"), false, 0},
        {"de", QStringLiteral("12,5"), true, -12.5},
    };
    for (const Case &c : cases) {
        PaymentTypeEditorDraft draft(std::nullopt, QString::fromLatin1(c.language));
        // The second argument is the cursor position, here behind the last character.
        draft.setAdjustmentText(c.typed, int(c.typed.size()));
        if (c.negative)
            draft.toggleSign();
        EXPECT_DOUBLE_EQ(draft.parsedAdjustmentPercent(), c.expected) << c.language << " " << c.typed.toStdString();
    }
}

// The minus moves out of the text into the sign. "-5" with the cursor at 2 becomes "5", and the
// returned cursor is 1 because one character before it disappeared.
TEST(PaymentTypeEditorDraftTest, ATypedMinusOnlyTurnsTheSignNegative)
{
    PaymentTypeEditorDraft draft(std::nullopt, QStringLiteral("tr"));
    EXPECT_EQ(draft.adjustmentText(), QStringLiteral("0"));
    EXPECT_EQ(draft.setAdjustmentText(QStringLiteral("-5"), 2), 1);
    EXPECT_EQ(draft.adjustmentText(), QStringLiteral("5"));
    EXPECT_TRUE(draft.isNegative());
    draft.setLabel(QStringLiteral(" Havale "));
    EXPECT_EQ(draft.draftConfig(), PaymentTypeConfig(QStringLiteral("Havale"), -5));
    // Typing another minus does not flip it back; only the toggle does.
    draft.setAdjustmentText(QStringLiteral("-5"), 1);
    EXPECT_TRUE(draft.isNegative());
    draft.toggleSign();
    // The digits stay as they were; only the sign differs, so -5 becomes 5.
    EXPECT_EQ(draft.draftConfig().adjustmentPercent(), 5);
}

TEST(PaymentTypeEditorDraftTest, AnEditCanBeConfirmedOnlyOnceSomethingChanged)
{
    const PaymentTypeConfig stored(QStringLiteral("Kart"), 5);
    struct Case {
        const char *what;
        std::function<void(PaymentTypeEditorDraft &)> edit;
        bool canConfirm;
    };
    // The adjustment is compared as text, so 5,0 counts as an edit of 5 although the number is
    // equal. The label is compared after trimming, so spaces around it change nothing, and a blank
    // one cannot be confirmed.
    const QList<Case> cases = {
        {"untouched", [](PaymentTypeEditorDraft &) {}, false},
        {"only the sign", [](PaymentTypeEditorDraft &d) { d.toggleSign(); }, true},
        {"5 into 5,0", [](PaymentTypeEditorDraft &d) { d.setAdjustmentText(QStringLiteral("5,0"), 3); }, true},
        {"label with spaces around", [](PaymentTypeEditorDraft &d) { d.setLabel(QStringLiteral(" Kart ")); }, false},
        {"blank label", [](PaymentTypeEditorDraft &d) { d.setLabel(QStringLiteral("  ")); }, false},
        {"new label", [](PaymentTypeEditorDraft &d) { d.setLabel(QStringLiteral("Kredi kartı")); }, true},
    };
    for (const Case &c : cases) {
        PaymentTypeEditorDraft draft(stored, QStringLiteral("tr"));
        ASSERT_TRUE(draft.isEditMode());
        c.edit(draft);
        EXPECT_EQ(draft.canConfirm(), c.canConfirm) << c.what;
    }
    // A stored negative value is split on opening: -3.5 gives the negative sign and the text 3,5
    // without a minus.
    PaymentTypeEditorDraft negative(PaymentTypeConfig(QStringLiteral("Peşin"), -3.5), QStringLiteral("tr"));
    EXPECT_TRUE(negative.isNegative());
    EXPECT_EQ(negative.adjustmentText(), QStringLiteral("3,5"));

    // With no stored entry there is nothing to differ from, so a label alone is enough and the
    // adjustment may stay at 0.
    PaymentTypeEditorDraft adding(std::nullopt, QStringLiteral("en"));
    EXPECT_FALSE(adding.canConfirm());
    adding.setLabel(QStringLiteral("Cash"));
    EXPECT_TRUE(adding.canConfirm());
}

TEST(ProductionStageEditorDraftTest, NeedsATrimmedLabelThatDiffersWhenRenaming)
{
    struct Case {
        QString initial;
        QString typed;
        bool canConfirm;
    };
    // An empty initial label stands for a new stage, where any non-blank text will do. When
    // renaming, the trimmed text must also differ from the old label.
    const QList<Case> cases = {
        {QString(), QString(), false},
        {QString(), QStringLiteral("   "), false},
        {QString(), QStringLiteral("Kesim"), true},
        {QStringLiteral("Kesim"), QStringLiteral("  Kesim "), false},
        {QStringLiteral("Kesim"), QStringLiteral("Lazer kesim"), true},
    };
    for (const Case &c : cases) {
        ProductionStageEditorDraft draft(c.initial);
        draft.setLabel(c.typed);
        EXPECT_EQ(draft.canConfirm(), c.canConfirm) << c.initial.toStdString() << " -> " << c.typed.toStdString();
    }
    // The extra parentheses are needed: without them C++ would read the line as the declaration of
    // a function named draft.
    ProductionStageEditorDraft draft((QString()));
    draft.setLabel(QStringLiteral("  Boya "));
    EXPECT_EQ(draft.trimmedLabel(), QStringLiteral("Boya"));
}

TEST(ParametersListEditsTest, MovesARowToWhereItWasDropped)
{
    const QStringList stages = {"A", "B", "C", "D"};
    struct Case {
        int from;
        int to;
        QStringList expected;
    };
    // The target is the index the row has afterwards: moving 1 to 2 takes B out and puts it back
    // behind C. A target past the end, such as 9, means the last place, while a source that does
    // not exist leaves the list alone.
    const QList<Case> cases = {
        {0, 3, {"B", "C", "D", "A"}},
        {3, 0, {"D", "A", "B", "C"}},
        {1, 2, {"A", "C", "B", "D"}},
        {2, 2, {"A", "B", "C", "D"}},
        {1, 9, {"A", "C", "D", "B"}},
        {7, 0, {"A", "B", "C", "D"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ParametersListEdits::moved(stages, c.from, c.to), c.expected) << c.from << "->" << c.to;

    // Equal labels stay separate entries.
    const QStringList twins = {"Boya", "Kesim", "Boya"};
    // Rows are addressed by index. Removing by label could take the first "Boya" instead of the
    // last one.
    EXPECT_EQ(ParametersListEdits::removedAt(twins, 2), QStringList({"Boya", "Kesim"}));
    EXPECT_EQ(ParametersListEdits::replacedAt(twins, 0, QStringLiteral("Astar")), QStringList({"Astar", "Kesim", "Boya"}));
    EXPECT_EQ(ParametersListEdits::appended(twins, QStringLiteral("Boya")).size(), 4);
    // An index outside the list changes nothing.
    EXPECT_EQ(ParametersListEdits::removedAt(twins, 5), twins);
}

} // namespace
