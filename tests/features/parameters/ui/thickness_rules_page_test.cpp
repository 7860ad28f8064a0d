/*
 * Drives the thickness rules page in a test window, from the slots it shows down to the settings
 * document it stores. Edits go into a draft held by the page's controller, either through a sheet
 * or by calling the page's model directly, and saving the page carries that draft to AppSettings
 * and the store. Signing in comes first in each test, because the right to open the page and to
 * save depends on the account. Page actions run as detached tasks, so the tests poll for their
 * visible effect (a sheet, a toast, a closed page) before checking results.
 */
#include "common/inputs/app_labeled_text_field.h"
#include "common/selection/app_sliding_segmented_control.h"
#include "common/widgets/app_destructive_secondary_button.h"
#include "common/widgets/app_secondary_button.h"
#include "common/widgets/app_loading_primary_button.h"
#include "common/widgets/app_primary_button_expanded.h"
#include "common/widgets/app_secondary_button_expanded.h"
#include "core/localization/label_translation.h"
#include "core/services/organization_settings_persistence_service.h"
#include "core/startup/app_repository_registry.h"
#include "core/stores/app_settings.h"
#include "core/utils/detached_task.h"
#include "core/utils/firestore_json.h"
#include "features/parameters/controllers/parameters_controller.h"
#include "features/parameters/models/thickness_rules_editor_model.h"
#include "features/parameters/pages/parameters_page.h"
#include "features/parameters/pages/parameters_thickness_rules_page.h"
#include "features/parameters/widgets/inline_thickness_picker.h"
#include "features/parameters/widgets/inventory_edit_sheet.h"
#include "features/parameters/widgets/recipe_value_cell.h"
#include "features/parameters/widgets/settings_save_button.h"
#include "features/parameters/widgets/thickness_chip.h"
#include "features/parameters/widgets/volume_thickness_editor_sheet.h"
#include "tests/common/widget_test_support.h"
#include "tests/features/parameters/ui/thickness_rules_page_fixture.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/app_route.h"
#include "ui/theme/korvaline_vyrel_theme.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>

using namespace features::parameters;

namespace accounts {
namespace {

using Rule = BaseVolumeThresholdRule;

// Slot order matters here, since whole lists are compared. The three slots that do not depend on
// the layer count come first, then the layers from the highest number down to 1, then the base.
// Counts 1 and 2 share baseLow, while 3 and 4 have a base slot of their own.
TEST_F(ThicknessRulesPageTest, ShowsTheStoredRecipeByMaterialAndLayerCountWithNothingToSave)
{
    signInHere(QStringLiteral("manager@firm.test"));
    ParametersThicknessRulesPage *page = openPage();
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->saveButton()->saveAllowed());
    EXPECT_FALSE(page->resetButton()->isEnabled());

    const struct {
        int k;
        QStringList layerSlots;
    } tabs[] = {
        {1, {"normalLayer_1_1", "baseLow"}},
        {2, {"normalLayer_2_2", "normalLayer_2_1", "baseLow"}},
        {3, {"normalLayer_3_3", "normalLayer_3_2", "normalLayer_3_1", "baseK3"}},
        {4, {"normalLayer_4_4", "normalLayer_4_3", "normalLayer_4_2", "normalLayer_4_1", "baseK4"}},
    };
    for (const auto &tab : tabs) {
        page->model()->setSelectedK(tab.k);
        EXPECT_EQ(shownSlots(page), QStringList({"roofNormal", "tension", "post"}) + tab.layerSlots) << tab.k;
    }

    // The default stainless base of one and two layers is a ladder at 40 m³.
    page->model()->setSelectedK(1);
    // The loop above ends at four layers, where the base slot is baseK4, so baseLow can be found
    // only after going back to a count of 1 or 2.
    RecipeValueCell *base = cell(page, QStringLiteral("baseLow"));
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->badgeText(), QStringLiteral("By Volume"));
    EXPECT_EQ(base->view().bands, (QList<RecipeBandLine>{{"Up to 40 m³", "1.2 mm"}, {"Above 40 m³", "1.5 mm"}}));

    // Switching the material is a change of view, not an edit: reset stays disabled, and its label
    // names the material it would act on.
    page->model()->setIsChrome(false);
    EXPECT_FALSE(page->resetButton()->isEnabled());
    EXPECT_TRUE(page->resetButton()->text().contains(QStringLiteral("Galvanized"), Qt::CaseInsensitive));
}

// Follows one ladder through the sheet, the draft, AppSettings and the stored document, comparing
// it with the same expected value at the last three stops.
TEST_F(ThicknessRulesPageTest, ALadderChosenInTheSheetIsSavedToTheFirmsDocumentAndThePageCloses)
{
    signInHere(QStringLiteral("manager@firm.test"));
    ParametersThicknessRulesPage *page = openPage();
    ASSERT_NE(page, nullptr);

    cell(page, QStringLiteral("tension"))->tap();
    auto *sheet = waitForSheet<VolumeThicknessEditorSheet>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_FALSE(sheet->saveButton()->isEnabled()) << "nothing changed yet";
    // Going by volume starts with a single step, and one threshold separates two bands, hence two
    // pickers.
    sheet->setByVolume(true);
    ASSERT_EQ(sheet->pickers().size(), 2);
    // The top band takes 3 mm.
    ThicknessChip *thick = chip(sheet->pickers().last()->chips(), QStringLiteral("3 mm"));
    ASSERT_NE(thick, nullptr);
    thick->tap();
    // The field already holds a threshold. Selecting its text first makes the typed 55 replace it
    // instead of being mixed into it.
    QLineEdit *threshold = sheet->thresholdFields().first()->editor();
    threshold->selectAll();
    QTest::keyClicks(threshold, QStringLiteral("55"));
    ASSERT_TRUE(sheet->saveButton()->isEnabled());
    // Read before the sheet is saved, while the slot still holds a fixed thickness to dereference;
    // afterwards it holds a ladder. The lower band was not touched, so it must keep this value.
    const double below = *VolumeAwareThickness(page->model()->readVolumeAwareSlot(QStringLiteral("tension"))).fixedMm();
    sheet->save();
    // The cell is looked up again on each poll, so the wait does not depend on the same widget
    // surviving the update.
    ASSERT_TRUE(testsupport::waitUntil([&] { return cell(page, QStringLiteral("tension"))->view().byVolume; }));
    const VolumeAwareThickness chosen = VolumeAwareThickness::ladder({Rule(55, below, 3.0)});
    // Saving the sheet changes the draft and makes the page savable; the page's own save below is
    // what the settings are checked after.
    EXPECT_EQ(page->model()->controller().thicknessRulesDraft().chrome().tensionThicknessMm(), chosen);
    EXPECT_TRUE(page->saveButton()->saveAllowed());

    DetachedTask::start(page->save());
    // A successful save closes the page, so the old page pointer must not be used from here until
    // it is assigned again.
    ASSERT_TRUE(testsupport::waitUntil([&] { return window->find<ParametersThicknessRulesPage>() == nullptr; }));
    EXPECT_EQ(currentToastText(), LabelTranslation::translate(QStringLiteral("thickness_rules_saved")));
    EXPECT_EQ(AppSettings::instance().thicknessRules().chrome().tensionThicknessMm(), chosen);
    // Parsing the stored map back through the JSON reader shows that the ladder survives the round
    // trip, not just that something was written.
    const ThicknessRules stored = ThicknessRules::fromJson(FirestoreJson::toJson(storedSettings().at(QStringLiteral("thicknessRules"))));
    EXPECT_EQ(stored.chrome().tensionThicknessMm(), chosen);

    // Opened again, the page shows the saved value with nothing to save.
    page = openPage();
    EXPECT_TRUE(cell(page, QStringLiteral("tension"))->view().byVolume);
    EXPECT_FALSE(page->saveButton()->saveAllowed());
}

TEST_F(ThicknessRulesPageTest, InventoryThicknessesAreAddedRefusedAsDuplicatesAndDeletedAfterConfirmation)
{
    signInHere(QStringLiteral("manager@firm.test"));
    ParametersThicknessRulesPage *page = openPage();
    ASSERT_NE(page, nullptr);

    // Passing nullopt opens the editor for a new entry, which cannot be saved until it is filled
    // in. The helper waits for the sheet to go away, so that the next call does not find the
    // previous sheet.
    const auto add = [&](const QString &mm, const QString &price) {
        DetachedTask::start(page->openInventoryEditor(std::nullopt));
        auto *sheet = waitForSheet<InventoryEditSheet>();
        EXPECT_FALSE(sheet->saveButton()->isEnabled());
        sheet->mmField()->editor()->setText(mm);
        sheet->priceField()->editor()->setText(price);
        sheet->setCurrency(PriceCurrency::eur);
        EXPECT_TRUE(sheet->canConfirm());
        sheet->save();
        testsupport::waitUntil([&] { return window->find<InventoryEditSheet>() == nullptr; });
    };
    add(QStringLiteral("0.5"), QStringLiteral("12"));
    ThicknessChip *added = chip(page->inventoryChips(), QStringLiteral("0.5 mm"));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(page->inventoryChips().first(), added) << "shown in ascending order";
    EXPECT_EQ(added->secondLine(), QStringLiteral("12 EUR/kg"));
    EXPECT_TRUE(page->saveButton()->saveAllowed()) << "an inventory change alone can be saved";

    // 2.04 mm counts as the same thickness as the 2 mm already in the inventory. The sheet itself
    // accepts the input, as the canConfirm check in the helper shows; the refusal comes after
    // saving, as a toast.
    add(QStringLiteral("2.04"), QStringLiteral("5"));
    EXPECT_EQ(currentToastText(), LabelTranslation::translate(QStringLiteral("thickness_rules_inventory_duplicate")));

    // A thickness the recipe uses offers no delete; an unused one does, after confirmation.
    DetachedTask::start(page->openInventoryEditor(2.0));
    auto *used = waitForSheet<InventoryEditSheet>();
    EXPECT_EQ(used->deleteButton(), nullptr);
    EXPECT_FALSE(used->mmField()->editor()->isEnabled());
    used->cancelButton()->click();
    testsupport::waitUntil([&] { return window->find<InventoryEditSheet>() == nullptr; });

    DetachedTask::start(page->openInventoryEditor(0.5));
    auto *unused = waitForSheet<InventoryEditSheet>();
    ASSERT_NE(unused->deleteButton(), nullptr);
    unused->deleteButton()->click();
    // Deleting opens a confirmation first. The sheet closes and the chip disappears once that is
    // confirmed.
    waitForConfirmButton()->click();
    ASSERT_TRUE(testsupport::waitUntil([&] { return window->find<InventoryEditSheet>() == nullptr; }));
    EXPECT_EQ(chip(page->inventoryChips(), QStringLiteral("0.5 mm")), nullptr);
}

TEST_F(ThicknessRulesPageTest, ResetAsksFirstAndRestoresOnlyTheSelectedMaterial)
{
    signInHere(QStringLiteral("manager@firm.test"));
    ParametersThicknessRulesPage *page = openPage();
    ASSERT_NE(page, nullptr);
    // Slot edits go to the selected material, so this puts 3 mm on the stainless roofNormal and,
    // after the switch, 3 mm on the galvanized post. Switching back makes stainless the target of
    // the reset.
    page->model()->applyVolumeAwareSlot(VolumeAwareThickness::fixed(3.0), QStringLiteral("roofNormal"));
    page->model()->setIsChrome(false);
    page->model()->applyVolumeAwareSlot(VolumeAwareThickness::fixed(3.0), QStringLiteral("post"));
    page->model()->setIsChrome(true);
    ASSERT_TRUE(page->resetButton()->isEnabled());

    DetachedTask::start(page->resetDefaults());
    waitForConfirmButton();
    // The confirmation is the top route only once it is shown, which is why the wait for its
    // confirm button comes before this lookup.
    window->navigator->topRoute()->widget()->findChild<QAbstractButton *>(QStringLiteral("cancelButton"))->click();
    // The first confirmation has to be gone before the second reset starts, or the next wait could
    // pick up the old button.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return window->navigator->topRoute()->widget()->findChild<QAbstractButton *>(QStringLiteral("confirmButton")) == nullptr;
    }));
    EXPECT_TRUE(page->resetButton()->isEnabled()) << "dismissing changes nothing";

    DetachedTask::start(page->resetDefaults());
    waitForConfirmButton()->click();
    // Reset becomes disabled when the selected material equals its defaults again, which makes it
    // the signal that the reset has been carried out.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !page->resetButton()->isEnabled(); }));
    const ThicknessRules draft = page->model()->controller().thicknessRulesDraft();
    EXPECT_EQ(draft.chrome(), ThicknessRules::defaultChromeProfile());
    // The galvanized edit survives the stainless reset. It is also what still differs from the
    // stored rules, so saving remains allowed.
    EXPECT_EQ(draft.galvanized().postThicknessMm(), VolumeAwareThickness::fixed(3.0));
    EXPECT_TRUE(page->saveButton()->saveAllowed());
}

TEST_F(ThicknessRulesPageTest, ASaveTheBackEndRefusesIsReportedAsNotSavedAndKeepsThePageOpen)
{
    signInHere(QStringLiteral("manager@firm.test"));
    ParametersThicknessRulesPage *page = openPage();
    ASSERT_NE(page, nullptr);
    page->model()->applyVolumeAwareSlot(VolumeAwareThickness::fixed(3.0), QStringLiteral("post"));
    // Taken before the rights change and the save, so that the final comparison covers the whole
    // settings document and not just the edited slot.
    const cloud::MapValue before = storedSettings();

    // The founder takes the manager's rights away while the page is open.
    succeed(store->doc(QStringLiteral("companies/%1/users/%2").arg(firm, manager))
                .set({{QStringLiteral("isManager"), false}}, cloud::SetOptions::merge()));

    DetachedTask::start(page->save());
    // Waits for the toast and for the end of the save, so the checks below do not run while the
    // save is still in progress.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !currentToastText().isEmpty() && !page->isSaving(); }));
    // Either message counts as a proper refusal; the test does not fix which of the two is shown.
    const QStringList refusals{LabelTranslation::translate(QStringLiteral("parameters_manager_only")),
                               LabelTranslation::translate(QStringLiteral("parameters_not_saved_manager_only"))};
    EXPECT_TRUE(refusals.contains(currentToastText())) << qPrintable(currentToastText());
    EXPECT_NE(window->find<ParametersThicknessRulesPage>(), nullptr);
    EXPECT_EQ(storedSettings(), before);
}

TEST_F(ThicknessRulesPageTest, TheParametersPageLinksToIt)
{
    signInHere(QStringLiteral("manager@firm.test"));
    host = new QWidget;
    window = std::make_unique<NavigatorWindow>(host, QSize(900, 1400));
    DetachedTask::start(ParametersPage::open(host));
    ParametersPage *parameters = nullptr;
    // The condition assigns the pointer while polling, so the page that ends the wait is the one
    // used below.
    ASSERT_TRUE(testsupport::waitUntil([&] { return (parameters = window->find<ParametersPage>()) != nullptr; }));
    QWidget *link = parameters->linkRow(ParametersPage::Link::thicknessRules);
    ASSERT_NE(link, nullptr);
    QTest::mouseClick(link, Qt::LeftButton);
    EXPECT_TRUE(testsupport::waitUntil([&] { return window->find<ParametersThicknessRulesPage>() != nullptr; }));
}

TEST_F(ThicknessRulesPageTest, AClerkCannotOpenThePage)
{
    signInHere(QStringLiteral("clerk@firm.test"));
    host = new QWidget;
    window = std::make_unique<NavigatorWindow>(host);
    DetachedTask::start(ParametersThicknessRulesPage::open(host));
    // The toast shows that the attempt to open has been dealt with. Without this wait, the check
    // for a missing page would pass simply because nothing had happened yet.
    ASSERT_TRUE(testsupport::waitUntil([] { return !currentToastText().isEmpty(); }));
    EXPECT_EQ(currentToastText(), LabelTranslation::translate(QStringLiteral("parameters_manager_only")));
    EXPECT_EQ(window->find<ParametersThicknessRulesPage>(), nullptr);
}

} // namespace
} // namespace accounts
