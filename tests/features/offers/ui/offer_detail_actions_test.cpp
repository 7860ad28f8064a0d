// The offer detail page's actions on a real navigator, run against a stand-in page: the
// more-actions sheet, the two delete confirmations and their refusals, leaving the price page
// without saving, and the way to linked orders once orders exist.

#include "core/localization/label_translation.h"
#include "core/stores/app_settings.h"
#include "core/stores/local_preferences.h"
#include "core/utils/detached_task.h"
#include "features/calculator/controllers/tank_configurator_controller.h"
#include "features/offers/controllers/offers_list_controller.h"
#include "features/offers/pages/offer_detail/offer_detail_action_buttons.h"
#include "features/offers/pages/offer_detail/offer_detail_order_links.h"
#include "features/offers/pages/offer_detail/offer_detail_page_actions.h"
#include "features/offers/pages/price_adjustment/price_adjustment_page.h"
#include "tests/common/widget_test_support.h"
#include "tests/features/offers/ui/offer_detail_actions_fixture.h"
#include "ui/shell/app_shell_controller.h"
#include "ui/theme/korvaline_vyrel_theme.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using testsupport::waitUntil;

// Looks the expected text up by key in the current language, so the checks follow the wording of
// the labels and do not repeat it.
QString tr(const char *key) { return LabelTranslation::translate(QString::fromLatin1(key)); }

// Follows a delete from the button row through the sheet to the first confirmation, then backs
// out. The sheet must leave the stack before the confirmation joins it, otherwise a fourth route
// would lie between the page and the question.
TEST_F(OfferDetailActionsTest, TheMoreActionsSheetClosesBeforeTheFirstDeleteConfirmationOpens)
{
    OfferDetailCapabilities capabilities;
    capabilities.canDelete = true;
    capabilities.canManageAccess = true;
    OfferDetailActionButtons *buttons = buttonsFor(capabilities);
    auto *more = buttons->findChild<QAbstractButton *>(QStringLiteral("moreActionsButton"));
    ASSERT_NE(more, nullptr);
    more->click();
    // Entries of the sheet are named after the integer value of their action id, so the test
    // builds the name from the enum and does not depend on the order of its values.
    ASSERT_TRUE(waitUntil([&] { return onTop(QStringLiteral("moreAction_%1").arg(int(OfferDetailActionId::deleteOffer))); }));
    EXPECT_NE(onTop(QStringLiteral("moreAction_%1").arg(int(OfferDetailActionId::recordAccess))), nullptr);
    // Offers label, detail page and sheet.
    EXPECT_EQ(routeCount(), 3);

    onTop(QStringLiteral("moreAction_%1").arg(int(OfferDetailActionId::deleteOffer)))->click();
    ASSERT_TRUE(waitUntil([&] { return !confirmationTitle().isEmpty(); }));
    // Offers tab, detail page, confirmation: the sheet is gone.
    EXPECT_EQ(routeCount(), 3);
    // The count alone would also be three if the confirmation had replaced the page and left the
    // sheet in place, so the route under the confirmation is checked as well.
    EXPECT_EQ(qobject_cast<QWidget *>(window_->navigator->routes().at(1)->widget()), host_.data());
    EXPECT_EQ(confirmationTitle(), tr("offer_delete_title"));
    // The flag stays set for as long as the question is open and drops once it is answered, which
    // is why the tests wait on it to know that the delete has ended.
    EXPECT_TRUE(host_->deleting);

    onTop(QStringLiteral("cancelButton"))->click();
    ASSERT_TRUE(waitUntil([&] { return !host_->deleting; }));
    EXPECT_TRUE(host_->isOpen());
}

// Any order made from the offer blocks the delete before anything is asked; dismissing the
// second confirmation deletes nothing. (Whether an order appeared meanwhile is asked of the
// store when both are confirmed: OfferDetailPageTest, on the application's wiring.)
TEST_F(OfferDetailActionsTest, DeleteIsRefusedByLinkedOrdersAndNeedsBothConfirmations)
{
    // The order is a cancelled one on purpose: for the delete it still counts, although it would
    // not count for the link to active orders.
    host_->orders = {order(QStringLiteral("c1"), true)};
    DetachedTask::start(OfferDetailPageActions::confirmDelete(*host_));
    ASSERT_TRUE(waitUntil([&] { return !host_->deleting; }));
    EXPECT_EQ(currentToastText(), tr("offer_delete_blocked_by_order"));
    EXPECT_EQ(routeCount(), 2) << "no confirmation opened";

    // With the orders gone the same call gets past the refusal and asks its first question.
    host_->orders.clear();
    DetachedTask::start(OfferDetailPageActions::confirmDelete(*host_));
    ASSERT_TRUE(waitUntil([&] { return confirmationTitle() == tr("offer_delete_title"); }));
    onTop(QStringLiteral("confirmButton"))->click();
    // Both confirmations name their button confirmButton, so the wait is for the second title.
    // Without it the next lookup could find the button of the first one.
    ASSERT_TRUE(waitUntil([&] { return confirmationTitle() == tr("offer_delete_second_title"); }));
    EXPECT_EQ(onTop(QStringLiteral("confirmButton"))->text(), tr("offer_delete_second_action"));
    // Going back answers the second question with no, just as its cancel button would: the page
    // stays open and the stack returns to two routes.
    window_->navigator->handleBackRequest();
    ASSERT_TRUE(waitUntil([&] { return !host_->deleting; }));
    EXPECT_TRUE(host_->isOpen());
    EXPECT_EQ(routeCount(), 2);
}

TEST_F(OfferDetailActionsTest, LeavingThePricePageWithoutSavingChangesNothing)
{
    OfferDetailCapabilities capabilities;
    capabilities.canEditPricing = true;
    OfferDetailActionButtons *buttons = buttonsFor(capabilities);
    auto *edit = buttons->findChild<QAbstractButton *>(QStringLiteral("editPricingButton"));
    ASSERT_NE(edit, nullptr);
    edit->click();
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<PriceAdjustmentPage *>(topWidget()) != nullptr; }));
    EXPECT_TRUE(host_->editingPricing);
    // A second start while the edit runs is ignored.
    DetachedTask::start(OfferDetailPageActions::editPricing(*host_));
    // Gives the second start the chance to open a page; without this the count below could be
    // right merely because nothing had run yet.
    QCoreApplication::processEvents();
    EXPECT_EQ(routeCount(), 3);

    window_->navigator->handleBackRequest();
    ASSERT_TRUE(waitUntil([&] { return !host_->editingPricing; }));
    EXPECT_EQ(routeCount(), 2);
    // No change of the offer, no reload of the discount state and no toast: an abandoned edit
    // leaves no trace on the page.
    EXPECT_EQ(host_->offerChanges, 0);
    EXPECT_EQ(host_->discountReloads, 0);
    EXPECT_EQ(currentToastText(), QString());
}

TEST_F(OfferDetailActionsTest, AUserWhoMayNoLongerEditIsWarnedAndNothingOpens)
{
    // This user lacks the root mark that SetUp gave the first one. The action is called directly
    // and not through a button, so the refusal has to come from the action itself.
    host_->user = auth::AppUser(QStringLiteral("clerk"), QStringLiteral("Clerk"), QStringLiteral("clerk@a.test"));
    DetachedTask::start(OfferDetailPageActions::editPricing(*host_));
    // The flag may be clear both before and after the action, so the toast is the part of the
    // condition that shows the action has run.
    ASSERT_TRUE(waitUntil([&] { return !host_->editingPricing && !currentToastText().isEmpty(); }));
    EXPECT_EQ(currentToastText(), tr("offer_edit_legacy_blocked"));
    EXPECT_EQ(routeCount(), 2);
}

// One active order opens at once (a cancelled one beside it does not count); two go through the
// picker, whose choice opens; after the order page closes the orders are read again.
TEST_F(OfferDetailActionsTest, LinkedOrdersOpenDirectlyOrThroughThePicker)
{
    QStringList opened;
    OfferDetailOrderLinks links;
    // Stands in for the order page: it notes the id and finishes at once, which to the caller is
    // the same as the user closing that page. It writes to a local list by reference, so it may
    // only be called while this test runs.
    links.openOrderDetail = [&opened](QWidget *, QString orderId) -> QCoro::Task<void> {
        opened << orderId;
        co_return;
    };
    OfferDetailOrderLinks::install(links);

    // One round of the loop: the orders on the page, the text expected on the link, and whether
    // the picker should appear.
    struct Case {
        QList<OfferLinkedOrder> orders;
        QString label;
        bool picker;
    };
    // In the first case a is active and b cancelled, so one order counts and a opens without a
    // question. In the second both are active, the label carries the count 2, and the test picks
    // b.
    const QList<Case> cases{
        {{order(QStringLiteral("a"), false), order(QStringLiteral("b"), true)}, tr("order_view_existing"), false},
        {{order(QStringLiteral("a"), false), order(QStringLiteral("b"), false)},
         tr("order_view_existing_count").replace(QStringLiteral("{count}"), QStringLiteral("2")), true},
    };
    for (const Case &c : cases) {
        // The list and the reload counter carry over from the round before, so both start from
        // nothing again; otherwise the second round could pass its wait on the first round's
        // reload.
        opened.clear();
        host_->orders = c.orders;
        host_->linkedOrderReloads = 0;
        OfferDetailCapabilities capabilities;
        capabilities.hasActiveLinkedOrder = true;
        // The page gets the full list while the capabilities get the active orders alone, so the
        // button row sees what the detail page would work out.
        for (const OfferLinkedOrder &o : c.orders) {
            if (!o.isCancelled)
                capabilities.activeLinkedOrders << o;
        }
        OfferDetailActionButtons *buttons = buttonsFor(capabilities);
        auto *link = buttons->findChild<QAbstractButton *>(QStringLiteral("viewLinkedOrdersLink"));
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->text(), c.label);
        link->click();
        if (c.picker) {
            // Items are numbered from zero, so number 1 is the second active order, b.
            ASSERT_TRUE(waitUntil([&] { return onTop(QStringLiteral("offerLinkedOrderItem_1")) != nullptr; }));
            EXPECT_EQ(onTop<QLabel>(QStringLiteral("offerLinkedOrdersPickerTitle"))->text(), c.label);
            EXPECT_EQ(onTop(QStringLiteral("offerLinkedOrderItem_1"))->text(), QStringLiteral("1001 · WO-b"));
            onTop(QStringLiteral("offerLinkedOrderItem_1"))->click();
        }
        // The reload comes after the order page has closed, so once it is counted the list of
        // opened orders is complete and can be compared.
        ASSERT_TRUE(waitUntil([&] { return host_->linkedOrderReloads == 1; })) << c.label.toStdString();
        EXPECT_EQ(opened, QStringList{c.picker ? QStringLiteral("b") : QStringLiteral("a")});
        // Back to the offers label and the page: the picker, where there was one, has closed.
        EXPECT_EQ(routeCount(), 2);
        // The row is a child of the page and would otherwise stay there beside the one made for
        // the next case.
        delete buttons;
    }
}

} // namespace
