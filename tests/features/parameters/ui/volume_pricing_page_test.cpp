/*
 * Exercises the volume pricing page, where confirming the tier sheet writes to the settings at
 * once, with no separate page save. Tiers are seeded before the page opens, and the expected texts
 * follow from the seeding formula. A tier stores only its minimum; the upper end of its shown
 * range is the minimum of the next tier, so adding or deleting one also changes the label of the
 * tier below. Sheets and confirmations appear and vanish asynchronously, so the tests poll between
 * steps.
 */
#include "common/inputs/app_labeled_text_field.h"
#include "common/widgets/app_destructive_secondary_button.h"
#include "common/widgets/app_loading_primary_button.h"
#include "common/widgets/app_secondary_button.h"
#include "common/widgets/app_secondary_button_expanded.h"
#include "features/parameters/pages/parameters_volume_pricing_page.h"
#include "features/parameters/widgets/parameters_add_button.h"
#include "features/parameters/widgets/volume_pricing_tier_editor_sheet.h"
#include "features/parameters/widgets/volume_pricing_tier_row.h"
#include "tests/features/parameters/ui/price_pages_fixture.h"

#include <QAbstractButton>
#include <QLabel>

#include "ui/navigation/app_route.h"

using namespace features;
using namespace features::parameters;

namespace {

class VolumePricingPageTest : public PricePagesFixture {
protected:
    // Tier i gets the minimum 10 × i, the margin 25 − i and the maximum discount 20 − i. With a
    // count of 3 that is 0/25/20, 10/24/19 and 20/23/18.
    void setTiers(int count)
    {
        QList<VolumePricingTier> tiers;
        for (int i = 0; i < count; ++i)
            tiers.append(VolumePricingTier(QStringLiteral("t%1").arg(i), i * 10.0, 25 - i, 20 - i));
        resultOf(settings().setVolumePricingTiers(tiers));
    }

    // Waits until the sheet is both present and visible, so that it can take clicks and typing.
    // After a timeout it returns what the last poll found, which is null when there was no sheet.
    VolumePricingTierEditorSheet *waitForSheet()
    {
        VolumePricingTierEditorSheet *sheet = nullptr;
        testsupport::waitUntil([&] {
            sheet = window->find<VolumePricingTierEditorSheet>();
            return sheet && sheet->isVisible();
        });
        return sheet;
    }

    bool waitForNoSheet()
    {
        return testsupport::waitUntil([&] { return window->find<VolumePricingTierEditorSheet>() == nullptr; });
    }

    static QStringList volumeTexts(const ParametersVolumePricingPage *page)
    {
        QStringList texts;
        for (const VolumePricingTierRow *row : page->rows())
            texts << row->volumeLabel()->text();
        return texts;
    }
};

TEST_F(VolumePricingPageTest, AddingProposesTheNextMinimumAndWritesTheTierAtOnce)
{
    setTiers(5); // minimums 0, 10, 20, 30, 40
    auto *page = openPage<ParametersVolumePricingPage>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(volumeTexts(page).last(), QStringLiteral("40.00 m³ and above"));
    EXPECT_EQ(page->rows().first()->marginLabel()->text(), QStringLiteral("Margin: %25"));

    page->addTier();
    VolumePricingTierEditorSheet *sheet = waitForSheet();
    ASSERT_NE(sheet, nullptr);
    // The proposed minimum lies 5 above the last one, 40. Margin and discount repeat the last
    // tier's values, 25 − 4 = 21 and 20 − 4 = 16.
    EXPECT_EQ(sheet->minVolumeField()->text(), QStringLiteral("45.00"));
    EXPECT_EQ(sheet->marginField()->text(), QStringLiteral("21"));
    EXPECT_EQ(sheet->maxDiscountField()->text(), QStringLiteral("16"));
    EXPECT_EQ(sheet->deleteButton(), nullptr);

    // A new tier has to start above the last minimum, 40, so 30 is refused with the ordering
    // message.
    typeInto(sheet->minVolumeField()->editor(), QStringLiteral("30"));
    EXPECT_FALSE(sheet->confirmButton()->isEnabled());
    EXPECT_EQ(sheet->minVolumeField()->displayedError(),
              LabelTranslation::translate(QStringLiteral("volume_pricing_min_volume_must_increase")));
    // Zero is also below 40, yet it gets the invalid number message, so that check takes
    // precedence over the ordering one.
    typeInto(sheet->minVolumeField()->editor(), QStringLiteral("0"));
    EXPECT_EQ(sheet->minVolumeField()->displayedError(), LabelTranslation::translate(QStringLiteral("please_enter_valid_number")));
    typeInto(sheet->minVolumeField()->editor(), QStringLiteral("60"));
    ASSERT_TRUE(sheet->confirmButton()->isEnabled());
    QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(waitForNoSheet());
    // Waits for the new row and for the end of the write, because both the rows and the stored
    // tiers are checked next.
    ASSERT_TRUE(testsupport::waitUntil([&] { return page->rows().size() == 6 && !page->isWriting(); }));
    // The former top tier, open-ended before, now ends at 60, where the new tier begins.
    EXPECT_EQ(volumeTexts(page).mid(4), (QStringList{QStringLiteral("40.00 – 60.00 m³"), QStringLiteral("60.00 m³ and above")}));
    EXPECT_EQ(settings().volumePricingTiers().size(), 6);
    EXPECT_EQ(settings().defaultProfitability(), 21);
}

TEST_F(VolumePricingPageTest, TheAddButtonStopsAtTenTiers)
{
    setTiers(9);
    auto *page = openPage<ParametersVolumePricingPage>();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->addButton()->isEnabled());
    // Nine seeded tiers plus this one reach the limit of ten. Its minimum of 500 lies well above
    // the last seeded one, 80.
    resultOf(page->controller().insertBoundedVolumePricingTier(VolumePricingTier(QString(), 500, 10, 5)));
    EXPECT_EQ(page->rows().size(), 10);
    EXPECT_FALSE(page->addButton()->isEnabled());
}

TEST_F(VolumePricingPageTest, TheBaseTierKeepsItsMinimumAndOtherTiersAskBeforeDeleting)
{
    setTiers(3);
    auto *page = openPage<ParametersVolumePricingPage>();
    ASSERT_NE(page, nullptr);

    // Index 0 is the base tier. Its sheet offers neither a minimum field nor a delete button, so
    // there is always a tier starting at 0 m³.
    page->editTier(0);
    VolumePricingTierEditorSheet *base = waitForSheet();
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->minVolumeField(), nullptr);
    EXPECT_EQ(base->deleteButton(), nullptr);
    EXPECT_FALSE(base->confirmButton()->isEnabled()) << "nothing changed yet";
    typeInto(base->marginField()->editor(), QStringLiteral("30"));
    QTest::mouseClick(base->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(waitForNoSheet());
    // Polls the stored margin instead of relying on the closed sheet, so the test does not assume
    // that the write is over when the sheet goes away.
    ASSERT_TRUE(testsupport::waitUntil([&] { return settings().volumePricingTiers().first().marginPercent() == 30; }));
    EXPECT_EQ(settings().volumePricingTiers().first().minVolumeM3(), 0);

    page->editTier(1);
    VolumePricingTierEditorSheet *middle = waitForSheet();
    ASSERT_NE(middle, nullptr);
    ASSERT_NE(middle->deleteButton(), nullptr);
    // The confirmation is the top route while it is shown.
    const auto topButton = [&](const char *name) -> QAbstractButton * {
        // Both the route and its widget are checked for null, since this runs repeatedly while
        // routes are being pushed and popped.
        AppRoute *top = window->navigator->topRoute();
        return top && top->widget() ? top->widget()->findChild<QAbstractButton *>(QString::fromLatin1(name)) : nullptr;
    };
    // Despite its name, this waits for whichever button is asked for, the cancel button included,
    // and returns null if it does not appear in time.
    const auto confirmButton = [&](const char *name) -> QAbstractButton * {
        QAbstractButton *button = nullptr;
        testsupport::waitUntil([&] { return (button = topButton(name)) != nullptr; });
        return button;
    };

    // The confirmation comes first; cancelling it keeps the sheet and the tier.
    QTest::mouseClick(middle->deleteButton(), Qt::LeftButton);
    QAbstractButton *cancel = confirmButton("cancelButton");
    ASSERT_NE(cancel, nullptr);
    cancel->click();
    ASSERT_TRUE(testsupport::waitUntil([&] { return topButton("cancelButton") == nullptr; }));
    // Comparing with the earlier pointer shows that the same sheet is still open, not a new one.
    EXPECT_EQ(window->find<VolumePricingTierEditorSheet>(), middle);
    EXPECT_EQ(settings().volumePricingTiers().size(), 3);

    QTest::mouseClick(middle->deleteButton(), Qt::LeftButton);
    QAbstractButton *confirm = confirmButton("confirmButton");
    ASSERT_NE(confirm, nullptr);
    confirm->click();
    ASSERT_TRUE(waitForNoSheet());
    ASSERT_TRUE(testsupport::waitUntil([&] { return settings().volumePricingTiers().size() == 2; }));
    // Deleting the tier that began at 10 lets the base tier run on to 20, the next remaining
    // minimum.
    EXPECT_EQ(volumeTexts(page), (QStringList{QStringLiteral("0.00 – 20.00 m³"), QStringLiteral("20.00 m³ and above")}));
}

} // namespace
