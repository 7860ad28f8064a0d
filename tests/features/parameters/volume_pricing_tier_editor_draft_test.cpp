/*
 * Exercises the draft behind the tier editor: how it fills its text fields, checks them and turns
 * them into a tier. A draft is made from the tier list and a language, either for adding or for a
 * position in the sorted list. Setters then replace the texts, and each field answers with an
 * error key or none. The tests take a result only once canConfirm() holds, which needs valid
 * fields and, when editing, a change. The language decides the decimal sign: a comma for "tr", a
 * point for "en".
 */
#include "features/parameters/models/volume_pricing_tier_editor_draft.h"

#include <gtest/gtest.h>

using namespace core;
using namespace features;
using namespace features::parameters;

namespace {

// The base margin of 25.4 matters to the editing test, where the field shows it as 25.
QList<VolumePricingTier> threeTiers()
{
    // Deliberately out of order: the sheet works on the list by minimum volume.
    return {VolumePricingTier(QStringLiteral("t40"), 40, 18, 10), VolumePricingTier(QStringLiteral("base"), 0, 25.4, 20),
            VolumePricingTier(QStringLiteral("t10"), 10, 22, 15)};
}

QList<VolumePricingTier> tiersCount(int count)
{
    QList<VolumePricingTier> tiers;
    for (int i = 0; i < count; ++i)
        tiers.append(VolumePricingTier(QStringLiteral("t%1").arg(i), i * 5.0, 20, 10));
    return tiers;
}

TEST(VolumePricingTierEditorDraftTest, AddingStartsAboveTheHighestTierWithItsPercentages)
{
    const VolumePricingTierEditorDraft add = VolumePricingTierEditorDraft::forAdding(threeTiers(), QStringLiteral("tr"));
    EXPECT_FALSE(add.isEditing());
    EXPECT_FALSE(add.canDelete());
    // The highest minimum, 40, plus 5.
    EXPECT_EQ(add.minVolumeText(), QStringLiteral("45,00"));
    EXPECT_EQ(add.marginText(), QStringLiteral("18"));
    EXPECT_EQ(add.maxDiscountText(), QStringLiteral("10"));
    EXPECT_TRUE(add.tierId().startsWith(QStringLiteral("tier_")));
    ASSERT_TRUE(add.canConfirm()) << "adding needs no change";
    // The id is generated, so the expected tier borrows it from the draft.
    EXPECT_EQ(*add.result(), VolumePricingTier(add.tierId(), 45, 18, 10));

    const VolumePricingTierEditorDraft first = VolumePricingTierEditorDraft::forAdding({}, QStringLiteral("en"));
    // With no tier to copy from, the draft falls back to 5, 25 and 20.
    EXPECT_EQ(first.minVolumeText(), QStringLiteral("5.00"));
    EXPECT_EQ(first.marginText(), QStringLiteral("25"));
    EXPECT_EQ(first.maxDiscountText(), QStringLiteral("20"));

    // Nine tiers leave room for a tenth; ten are the limit.
    EXPECT_TRUE(VolumePricingTierEditorDraft::canAddTier(tiersCount(9)));
    EXPECT_FALSE(VolumePricingTierEditorDraft::canAddTier(tiersCount(10)));
}

TEST(VolumePricingTierEditorDraftTest, FieldChecks)
{
    struct Row {
        const char *field;  // "min", "margin" or "discount"
        const char *text;
        std::optional<QString> key;
    };
    // A minimum equal to another tier's is refused, so 10 and 40,00 clash with t10 and t40, while
    // 12,5 fits between them: a new tier need not lie above the highest. Percentages accept both
    // ends of 0 to 100, and text that is no number gets the range key there.
    const Row rows[] = {
        {"min", "", QStringLiteral("required_field")},
        {"min", "  ", QStringLiteral("required_field")},
        {"min", "0", QStringLiteral("please_enter_valid_number")},
        {"min", "-3", QStringLiteral("please_enter_valid_number")},
        {"min", "abc", QStringLiteral("please_enter_valid_number")},
        {"min", "10", QStringLiteral("volume_pricing_min_volume_must_increase")},
        {"min", "40,00", QStringLiteral("volume_pricing_min_volume_must_increase")},
        {"min", "12,5", std::nullopt},
        {"margin", "0", std::nullopt},
        {"margin", "100", std::nullopt},
        {"margin", "100,5", QStringLiteral("please_enter_ratio_between_0_100")},
        {"margin", "-1", QStringLiteral("please_enter_ratio_between_0_100")},
        {"margin", "", QStringLiteral("required_field")},
        {"discount", "99,9", std::nullopt},
        {"discount", "x", QStringLiteral("please_enter_ratio_between_0_100")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.field) + " '" + row.text + "'");
        // A fresh draft for each row keeps the other two fields at their valid opening texts, so
        // canConfirm() hangs on the tested field alone.
        VolumePricingTierEditorDraft draft = VolumePricingTierEditorDraft::forAdding(threeTiers(), QStringLiteral("tr"));
        const QString text = QString::fromUtf8(row.text);
        const QString field = QString::fromLatin1(row.field);
        if (field == QStringLiteral("min")) {
            draft.setMinVolumeText(text);
            EXPECT_EQ(draft.minVolumeErrorKey(), row.key);
        } else if (field == QStringLiteral("margin")) {
            draft.setMarginText(text);
            EXPECT_EQ(draft.marginErrorKey(), row.key);
        } else {
            draft.setMaxDiscountText(text);
            EXPECT_EQ(draft.maxDiscountErrorKey(), row.key);
        }
        EXPECT_EQ(draft.canConfirm(), !row.key.has_value());
    }
}

TEST(VolumePricingTierEditorDraftTest, EditingNeedsAChangeAndTheBaseTierKeepsItsMinimum)
{
    // Three tiers give positions 0 to 2; a position on either side of that yields no draft.
    EXPECT_FALSE(VolumePricingTierEditorDraft::forEditing(threeTiers(), 3, QStringLiteral("en")).has_value());
    EXPECT_FALSE(VolumePricingTierEditorDraft::forEditing(threeTiers(), -1, QStringLiteral("en")).has_value());

    // Position 1 of the sorted list is the 10 m³ tier.
    VolumePricingTierEditorDraft middle = *VolumePricingTierEditorDraft::forEditing(threeTiers(), 1, QStringLiteral("en"));
    EXPECT_EQ(middle.tierId(), QStringLiteral("t10"));
    EXPECT_TRUE(middle.canDelete());
    EXPECT_EQ(middle.minVolumeText(), QStringLiteral("10.00"));
    EXPECT_FALSE(middle.canConfirm()) << "nothing changed yet";
    middle.setMinVolumeText(QStringLiteral("10"));
    EXPECT_FALSE(middle.canConfirm()) << "the same number typed differently is no change";
    EXPECT_EQ(middle.minVolumeErrorKey(), std::nullopt) << "its own minimum is not a clash";
    // An edited tier may jump past its neighbour: 50 lies beyond t40's 40.
    middle.setMinVolumeText(QStringLiteral("50"));
    ASSERT_TRUE(middle.canConfirm());
    EXPECT_EQ(*middle.result(), VolumePricingTier(QStringLiteral("t10"), 50, 22, 15));
    middle.setMinVolumeText(QStringLiteral("oops"));
    // Unreadable text counts as a change, yet confirming also needs the field to be valid.
    EXPECT_TRUE(middle.hasChanges());
    EXPECT_FALSE(middle.canConfirm());

    // Stored with decimals, shown whole: counts as changed at once.
    VolumePricingTierEditorDraft base = *VolumePricingTierEditorDraft::forEditing(threeTiers(), 0, QStringLiteral("en"));
    EXPECT_TRUE(base.isBaseTier());
    EXPECT_FALSE(base.canDelete());
    // A blank minimum does not block the base tier: the draft is confirmed below, and its result
    // takes 0 as the minimum.
    EXPECT_TRUE(base.minVolumeText().isEmpty());
    EXPECT_EQ(base.marginText(), QStringLiteral("25"));
    EXPECT_TRUE(base.hasChanges());
    base.setMarginText(QStringLiteral("30"));
    ASSERT_TRUE(base.canConfirm());
    EXPECT_EQ(*base.result(), VolumePricingTier(QStringLiteral("base"), 0, 30, 20));
}

} // namespace
