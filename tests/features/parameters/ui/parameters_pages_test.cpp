/*
 * Plays whole sessions on the parameters pages: sign in, open a page, type and click, then compare
 * three places, namely what is on screen, the toast, and the firm's settings document read back
 * from the back end. The recurring rule is that the screen and this computer's settings change
 * only when the firm's document has accepted the write. Refusals are provoked by bad input, by an
 * unplugged network and by taking away the manager flag. Since saves finish later, each test waits
 * for a toast, a closed page or a stored value before it compares the rest.
 */
#include "common/inputs/app_labeled_text_field.h"
#include "common/widgets/app_destructive_secondary_button.h"
#include "common/widgets/app_loading_primary_button.h"
#include "core/startup/app_repository_registry.h"
#include "features/parameters/pages/parameters_payment_types_page.h"
#include "features/parameters/pages/parameters_production_stages_page.h"
#include "features/parameters/widgets/parameters_drag_handle.h"
#include "features/parameters/widgets/parameters_reorderable_list.h"
#include "features/parameters/widgets/parameters_tappable_list_row.h"
#include "features/parameters/widgets/payment_type_editor_sheet.h"
#include "features/parameters/widgets/production_stage_editor_sheet.h"
#include "features/parameters/widgets/settings_save_button.h"
#include "common/widgets/vyrel_button.h"
#include "core/services/firebase_connectivity_guard.h"
#include "core/services/organization_settings_persistence_service.h"
#include "features/calculator/controllers/tank_configurator_controller.h"
#include "tests/features/parameters/ui/parameters_ui_fixture.h"

#include <QLineEdit>
#include <QTest>

using namespace parameters_tests;

namespace {

using Field = ParametersController::Field;

class ParametersPagesTest : public ParametersUiFixture {
protected:
    // Real key events are used because QLineEdit::setText() emits no textEdited and bypasses the
    // validator; a field that reformats or checks typed input would behave differently. The old
    // text is selected and erased first, so that `text` replaces it.
    static void type(AppLabeledTextField *field, const QString &text)
    {
        field->editor()->setFocus();
        field->editor()->selectAll();
        QTest::keyClick(field->editor(), Qt::Key_Backspace);
        QTest::keyClicks(field->editor(), text);
    }
};

TEST_F(ParametersPagesTest, AClerkIsToldAndNoPageOpens)
{
    signIn(QStringLiteral("clerk@firm.test"));
    // The stale local flag must not outweigh the account's own rights.
    AppSettings::instance().setIsManager(true); // a flag left on this device earlier
    showHost();
    DetachedTask::start(ParametersPage::open(host));
    // The toast marks the end of the attempt. Looking for the page earlier would prove nothing, as
    // it might merely not have opened yet.
    ASSERT_TRUE(testsupport::waitUntil([] {
        return currentToastText() == LabelTranslation::translate(QStringLiteral("parameters_manager_only"));
    }));
    EXPECT_EQ(window->find<ParametersPage>(), nullptr);
}

TEST_F(ParametersPagesTest, SavesValidDimensionsAndRefusesAZeroVat)
{
    signIn(QStringLiteral("manager@firm.test"));
    ParametersPage *page = openPage<ParametersPage>();
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->saveButton()->hasPressAction()) << "nothing to save before an edit";
    EXPECT_TRUE(page->field(Field::HalfModuleLength)->editor()->isReadOnly());

    // A rate of 0 still leaves the button pressable; it is the press that refuses it, with an
    // error at the field and nothing written, so the stored rate stays at 20.
    type(page->field(Field::KdvRate), QStringLiteral("0"));
    ASSERT_TRUE(page->saveButton()->hasPressAction());
    QTest::mouseClick(page->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return page->field(Field::KdvRate)->displayedError().has_value(); }));
    EXPECT_EQ(page->field(Field::KdvRate)->displayedError(),
              LabelTranslation::translate(QStringLiteral("please_enter_valid_number")));
    EXPECT_EQ(storedSettings().kdvRate(), 20);

    type(page->field(Field::KdvRate), QStringLiteral("18"));
    // In English the comma groups thousands, so this is 1250 and not 1.25. The half module field
    // is read-only and takes over the same text while typing, before any save.
    type(page->field(Field::FullModuleLength), QStringLiteral("1,250"));
    EXPECT_EQ(page->field(Field::HalfModuleLength)->text(), QStringLiteral("1,250"));
    QTest::mouseClick(page->saveButton(), Qt::LeftButton);
    // The page closes once the save has succeeded, so the toast and the stored document are looked
    // at after that.
    ASSERT_TRUE(waitGone<ParametersPage>());
    EXPECT_EQ(currentToastText(), LabelTranslation::translate(QStringLiteral("parameters_saved")));
    const OrganizationSettings stored = storedSettings();
    EXPECT_EQ(stored.kdvRate(), 18);
    EXPECT_EQ(stored.fullModuleLength(), 1250);
    EXPECT_EQ(stored.halfModuleLength(), 1250);
}

// Offline, a VAT change the firm's document never got must not reach this computer's quotes:
// neither the configurator now nor the next start from the local cache.
TEST_F(ParametersPagesTest, AnUnreachableSaveLeavesTheConfiguratorAndTheCacheAtTheStoredVat)
{
    signIn(QStringLiteral("manager@firm.test"));
    // A new configurator instance keeps state from earlier tests out of the price compared below.
    calculator::TankConfiguratorController::resetInstanceForTesting();
    calculator::TankConfiguratorController &configurator = calculator::tankConfigController();
    const std::optional<double> quotedBefore = configurator.displayPriceInclVat();
    ASSERT_TRUE(quotedBefore.has_value());
    // A price of 0 would be the same at any VAT rate, so the later comparison would pass without
    // showing anything.
    ASSERT_GT(*quotedBefore, 0);
    ParametersPage *page = openPage<ParametersPage>();
    ASSERT_NE(page, nullptr);

    type(page->field(Field::KdvRate), QStringLiteral("10"));
    network->unplug();
    // Makes the guard forget an earlier successful check, so that the save has to face the
    // unplugged network.
    FirebaseConnectivityGuard::forgetVerifiedAccess();
    QTest::mouseClick(page->saveButton(), Qt::LeftButton);
    // Both conditions are needed: a toast can be up while the save is still running, and before
    // the save begins isSaving() is false too.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !currentToastText().isEmpty() && !page->isSaving(); }));
    EXPECT_EQ(currentToastText(), LabelTranslation::translate(QStringLiteral("connectivity_write_not_saved")));
    EXPECT_EQ(window->find<ParametersPage>(), page);
    EXPECT_EQ(page->field(Field::KdvRate)->text(), QStringLiteral("10"));
    EXPECT_TRUE(page->saveButton()->hasPressAction()) << "the edit is still there to retry";

    EXPECT_EQ(AppSettings::instance().kdvRate(), 20);
    // Displayed prices include VAT, so a leaked rate of 10 would show here as a lower price than
    // the one quoted at 20.
    EXPECT_EQ(configurator.displayPriceInclVat(), quotedBefore);
    // The page is destroyed before the singletons it works with are reset. From here on the
    // `configurator` reference belongs to the old instance and must not be used.
    window.reset();
    calculator::TankConfiguratorController::resetInstanceForTesting();
    // A restart, still offline: the store starts from the local cache.
    AppSettings::resetInstanceForTesting();
    succeed(AppRepositoryRegistry::organizationSettings().loadInto(AppSettings::instance(), false));
    EXPECT_EQ(AppSettings::instance().kdvRate(), 20);
    // Reading the firm's document needs the network again. Finding 20 there shows that the failed
    // save did not put its 10 into the document.
    network->plugIn();
    EXPECT_EQ(storedSettings().kdvRate(), 20);
}

TEST_F(ParametersPagesTest, APaymentTypeIsListedOnlyOnceTheFirmsDocumentHoldsIt)
{
    signIn(QStringLiteral("manager@firm.test"));
    ParametersPage *parameters = openPage<ParametersPage>();
    ASSERT_NE(parameters, nullptr);
    QTest::mouseClick(parameters->linkRow(ParametersPage::Link::paymentTypes), Qt::LeftButton);
    auto *page = waitFor<ParametersPaymentTypesPage>();
    ASSERT_NE(page, nullptr);
    // The list as it was before the edit; the refused attempts are compared with it, and it must
    // not be empty for that to mean much.
    const QStringList before = labelTexts(page, QStringLiteral("paymentTypeLabel"));
    ASSERT_FALSE(before.isEmpty());

    // The named widget is the add control as a whole; the click has to reach the button inside it.
    QTest::mouseClick(page->findChild<QWidget *>(QStringLiteral("addPaymentType"))->findChild<QAbstractButton *>(),
                      Qt::LeftButton);
    auto *sheet = waitFor<PaymentTypeEditorSheet>();
    ASSERT_NE(sheet, nullptr);
    type(sheet->labelField(), QStringLiteral("Wire transfer"));
    // The typed minus moves to the sign toggle and the field keeps the bare 5. The toggle shows
    // U+2212, the true minus sign, not the hyphen that was typed. Saving joins the two again,
    // hence the -5 in the stored type.
    type(sheet->adjustmentField(), QStringLiteral("-5"));
    EXPECT_EQ(sheet->adjustmentField()->text(), QStringLiteral("5"));
    EXPECT_EQ(sheet->signToggle()->text(), QStringLiteral("\u2212"));

    // The back end no longer counts the user as a manager: the write is refused and nothing moves.
    setManager(manager, false);
    // Tried twice to show that a refusal leaves the sheet usable: it stays open with its input and
    // its button can be pressed again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
        ASSERT_TRUE(testsupport::waitUntil([] {
            return currentToastText()
                == LabelTranslation::translate(QStringLiteral("parameters_not_saved_manager_only"));
        }));
        // The next click would have no effect while the button has no press action, so its return
        // is awaited first.
        ASSERT_TRUE(testsupport::waitUntil([&] { return sheet->confirmButton()->hasPressAction(); }));
        EXPECT_EQ(labelTexts(page, QStringLiteral("paymentTypeLabel")), before);
    }
    EXPECT_EQ(storedSettings().paymentTypes().size(), before.size());

    setManager(manager, true);
    // The same sheet is confirmed without retyping, so this also proves that the refused attempts
    // kept the input. The new type goes to the end of the list.
    QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(waitGone<PaymentTypeEditorSheet>());
    EXPECT_EQ(labelTexts(page, QStringLiteral("paymentTypeLabel")), QStringList(before) << QStringLiteral("Wire transfer"));
    const QList<PaymentTypeConfig> stored = storedSettings().paymentTypes();
    ASSERT_EQ(stored.size(), before.size() + 1);
    EXPECT_EQ(stored.last(), PaymentTypeConfig(QStringLiteral("Wire transfer"), -5));
}

TEST_F(ParametersPagesTest, StagesMoveWhereTheyAreDroppedAndTheLastDeletionLeavesAnEmptyList)
{
    signIn(QStringLiteral("manager@firm.test"));
    auto *page = openPage<ParametersProductionStagesPage>();
    ASSERT_NE(page, nullptr);
    const QStringList before = labelTexts(page, QStringLiteral("productionStageLabel"));
    // The drag ends at the row with index 2, so at least three stages are needed.
    ASSERT_GE(before.size(), 3);

    // Drag the first stage's handle below the third row.
    ParametersReorderableList *list = page->list();
    QWidget *firstHandle = list->rowAt(0)->findChild<ParametersDragHandle *>();
    QWidget *third = list->rowAt(2);
    const QPoint start = firstHandle->rect().center();
    QTest::mousePress(firstHandle, Qt::LeftButton, {}, start);
    // The target lies 2 pixels above the third row's lower edge. It is converted to the handle's
    // own coordinates because the events go to the handle, which received the press and so keeps
    // the drag.
    const QPoint below = firstHandle->mapFromGlobal(third->mapToGlobal(QPoint(4, third->height() - 2)));
    // Built by hand to carry what a drag carries: no button caused the event, but the left one is
    // held down. Without the held button it would look like plain hovering.
    QMouseEvent move(QEvent::MouseMove, below, firstHandle->mapToGlobal(below), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(firstHandle, &move);
    QTest::mouseRelease(firstHandle, Qt::LeftButton, {}, below);

    QStringList expected = before;
    // For stages A, B, C, D this gives B, C, A, D: the dragged one lands after the third and the
    // two it passed move up.
    expected.move(0, 2);
    // The store is awaited first and the labels are compared afterwards, so the order on screen is
    // checked against an order that has really been saved.
    ASSERT_TRUE(testsupport::waitUntil([&] { return storedSettings().productionStages() == expected; }));
    EXPECT_EQ(labelTexts(page, QStringLiteral("productionStageLabel")), expected);

    // Delete them one by one through the sheet's delete and its confirmation.
    for (qsizetype left = expected.size(); left > 0; --left) {
        // Fetched again in each round, since the list may have been rebuilt after the previous
        // deletion. It must exist as long as one stage is left.
        list = page->list();
        ASSERT_NE(list, nullptr);
        QTest::mouseClick(list->rowAt(0)->findChild<ParametersTappableListRow *>(), Qt::LeftButton);
        auto *sheet = waitFor<ProductionStageEditorSheet>();
        ASSERT_NE(sheet, nullptr);
        QTest::mouseClick(sheet->deleteButton(), Qt::LeftButton);
        auto *confirm = waitFor<QAbstractButton>(QStringLiteral("confirmButton"));
        ASSERT_NE(confirm, nullptr);
        QTest::mouseClick(confirm, Qt::LeftButton);
        // With three stages left this waits for two, so each round confirms its own deletion
        // before the next begins.
        ASSERT_TRUE(testsupport::waitUntil([&] { return storedSettings().productionStages().size() == left - 1; }));
        // The old sheet has to be gone, or the next round's waitFor() could find it and press
        // delete on a stage that no longer exists.
        ASSERT_TRUE(waitGone<ProductionStageEditorSheet>());
    }
    // An emptied list must be read back as empty and not be filled with default stages again.
    EXPECT_TRUE(storedSettings().productionStages().isEmpty());
    EXPECT_NE(page->findChild<QLabel *>(QStringLiteral("noProductionStages")), nullptr);
}

} // namespace
