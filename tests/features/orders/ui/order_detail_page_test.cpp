#include "cloud/backend/back_end.h"
#include "cloud/backend/back_end_session.h"
#include "cloud/backend/firebase_options.h"
#include "cloud/functions/back_end_functions.h"
#include "features/offers/domain/offers_errors.h"
#include "features/orders/backend/order_access_functions.h"
#include "features/orders/detail/order_detail_lifecycle_ops.h"
#include "features/orders/detail/order_record_access_service.h"
#include "features/orders/domain/rules/order_production_stage_resolver.h"
#include "features/orders/detail/widgets/order_date_field_actions.h"
#include "features/orders/detail/widgets/order_production_stage_timeline.h"
#include "tests/features/orders/ui/order_detail_page_fixture.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace {

// The founder approves the clerk's pending order from its screen: it takes the firm's first
// work-order number, and the record the approval wrote is loaded at once. Who may see that record
// is decided by "view all records", not by the financial flag alone.
TEST_F(OrderDetailPageTest, ApprovalNumbersTheOrderAndLoadsItsRecordForWhoMaySeeIt)
{
    seedOrder(pendingOrder());
    signIn(QStringLiteral("owner@a.test"));
    OrderDetailPage *page = openPage(pendingOrder());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->actionLayout().primary, QList<OrderDetailActionId>{OrderDetailActionId::approve});
    press(page, QStringLiteral("orderPrimary_approve"));
    ASSERT_TRUE(waitUntil([&] { return confirmationTitle() == tr("order_approve_title"); }));
    EXPECT_EQ(onTop(QStringLiteral("confirmButton"))->text(), tr("order_approve_action"));
    pressOnTop(QStringLiteral("confirmButton"));
    ASSERT_TRUE(waitUntil([&] { return page->order().status == OrderStatus::approved && page->financialRecord().has_value(); }));
    EXPECT_EQ(page->order().workOrderNumber, 3000);
    EXPECT_TRUE(rowValue(page->displayData().summaryRows, "order_detail_work_order_number").contains(QStringLiteral("3000")));
    EXPECT_EQ(storedOrder(QStringLiteral("o1"))->workOrderNumber, 3000);
    EXPECT_TRUE(page->capabilities().canOpenAccounting);
    window_.reset();

    signIn(QStringLiteral("viewer@a.test"));
    page = openPage(*storedOrder(QStringLiteral("o1")));
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->financialRecord().has_value());
    EXPECT_TRUE(page->capabilities().canOpenAccounting);
    window_.reset();

    signIn(QStringLiteral("finance@a.test"));
    page = openPage(*storedOrder(QStringLiteral("o1")));
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->financialRecord().has_value());
    EXPECT_FALSE(page->capabilities().canOpenAccounting);
}

// A rejection needs its reason: blanks keep the sheet open with the message until the next
// keystroke; the trimmed reason is stored and shown as the rejection reason.
TEST_F(OrderDetailPageTest, RejectingAsksForAReasonUntilOneIsTyped)
{
    seedOrder(pendingOrder());
    signIn(QStringLiteral("owner@a.test"));
    OrderDetailPage *page = openPage(pendingOrder());
    ASSERT_TRUE(page);
    pressMoreAction(page, QStringLiteral("reject"));
    typeOnTop(QStringLiteral("orderRejectReasonField"), QStringLiteral("   "));
    pressOnTop(QStringLiteral("orderRejectSubmitButton"));
    QLabel *validation = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (validation = validationOnTop(QStringLiteral("orderRejectValidation"))) && validation->isVisible(); }));
    EXPECT_EQ(validation->text(), tr("order_reject_reason_required"));
    typeOnTop(QStringLiteral("orderRejectReasonField"), QStringLiteral("Wrong size "));
    EXPECT_FALSE(validation->isVisible());
    pressOnTop(QStringLiteral("orderRejectSubmitButton"));
    ASSERT_TRUE(waitUntil([&] { return page->order().status == OrderStatus::cancelled; }));
    EXPECT_EQ(page->order().cancellationReason, QStringLiteral("Wrong size"));
    EXPECT_EQ(rowValue(page->displayData().cancellationRows, "order_detail_rejection_reason"), QStringLiteral("Wrong size"));
    EXPECT_EQ(storedOrder(QStringLiteral("o1"))->status, OrderStatus::cancelled);
    // The order now offers its reactivation in place of the rejection.
    EXPECT_EQ(page->actionLayout().primary, QList<OrderDetailActionId>{OrderDetailActionId::reactivate});
}

TEST_F(OrderDetailPageTest, EscapeClosesTheRejectionWithoutAnAnswer)
{
    seedOrder(pendingOrder());
    signIn(QStringLiteral("owner@a.test"));
    OrderDetailPage *page = openPage(pendingOrder());
    ASSERT_TRUE(page);
    pressMoreAction(page, QStringLiteral("reject"));
    QWidget *field = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (field = onTop<QWidget>(QStringLiteral("orderRejectReasonField"))) != nullptr; }));
    QPlainTextEdit *editor = field->findChild<QPlainTextEdit *>();
    editor->setFocus();
    QTest::keyClicks(editor, QStringLiteral("Maybe"));
    QTest::keyClick(editor, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return routeCount() == 2; }));
    EXPECT_EQ(storedOrder(QStringLiteral("o1"))->status, OrderStatus::pendingApproval);
    EXPECT_EQ(page->order().status, OrderStatus::pendingApproval);
}

// "Other" needs notes: the sheet stays open with its message; with notes the order is held.
TEST_F(OrderDetailPageTest, HoldForAnotherReasonNeedsNotes)
{
    seedOrder(approvedOrder(1));
    signIn(QStringLiteral("owner@a.test"));
    OrderDetailPage *page = openPage(approvedOrder(1));
    ASSERT_TRUE(page);
    pressMoreAction(page, QStringLiteral("setHold"));
    pressOnTop(QStringLiteral("orderHoldReason_other"));
    pressOnTop(QStringLiteral("orderHoldSubmitButton"));
    QLabel *validation = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (validation = validationOnTop(QStringLiteral("orderHoldValidation"))) && validation->isVisible(); }));
    EXPECT_EQ(validation->text(), tr("order_hold_notes_required"));
    EXPECT_FALSE(page->order().isOnHold);
    typeOnTop(QStringLiteral("orderHoldNotesField"), QStringLiteral("Crane booked elsewhere"));
    pressOnTop(QStringLiteral("orderHoldSubmitButton"));
    ASSERT_TRUE(waitUntil([&] { return page->order().isOnHold; }));
    EXPECT_EQ(page->order().holdReason, OrderHoldReason::other);
    EXPECT_EQ(page->order().holdNotes, QStringLiteral("Crane booked elsewhere"));
    // Held: released from the primary button; no stage can move.
    EXPECT_EQ(page->actionLayout().primary, QList<OrderDetailActionId>{OrderDetailActionId::clearHold});
    ASSERT_TRUE(page->stageTimeline());
    EXPECT_FALSE(page->stageTimeline()->completeButton());
    EXPECT_FALSE(page->stageTimeline()->revertButton());
}

// Four stages with two done: the production worker completes the third with one press, the
// button named after it; the fitter's last stage asks for notes first, and dismissing them
// completes nothing; the author of the last stage may take it back.
TEST_F(OrderDetailPageTest, StagesCompleteInTurnAndTheLastAsksForNotes)
{
    seedOrder(approvedOrder(2));
    signIn(QStringLiteral("producer@a.test"));
    OrderDetailPage *page = openPage(approvedOrder(2));
    ASSERT_TRUE(page && page->stageTimeline());
    using State = OrderProductionStageTimeline::StageState;
    EXPECT_EQ(page->stageTimeline()->states(), (QList<State>{State::completed, State::completed, State::current, State::pending}));
    auto *complete = qobject_cast<QAbstractButton *>(page->stageTimeline()->completeButton());
    ASSERT_TRUE(complete);
    EXPECT_EQ(complete->text(), QStringLiteral("Painting"));
    complete->click();
    ASSERT_TRUE(waitUntil([&] { return OrderProductionStageResolver::completedCount(page->order()) == 3; }));
    EXPECT_EQ(OrderProductionStageResolver::completedCount(*storedOrder(QStringLiteral("o1"))), 3);
    // The last stage is the fitter's: the producer has no button for it, and takes back his own.
    ASSERT_TRUE(waitUntil([&] { return page->stageTimeline() && !page->stageTimeline()->completeButton(); }));
    ASSERT_TRUE(page->stageTimeline()->revertButton());
    window_.reset();

    signIn(QStringLiteral("fitter@a.test"));
    page = openPage(*storedOrder(QStringLiteral("o1")));
    ASSERT_TRUE(page && page->stageTimeline());
    EXPECT_FALSE(page->stageTimeline()->revertButton());
    press(page, QStringLiteral("orderCompleteStageButton"));
    ASSERT_TRUE(waitUntil([&] { return onTop<QWidget>(QStringLiteral("orderCompletionNotesField")) != nullptr; }));
    pressOnTop(QStringLiteral("orderCompletionNotesCancel"));
    ASSERT_TRUE(waitUntil([&] { return routeCount() == 2; }));
    EXPECT_EQ(OrderProductionStageResolver::completedCount(*storedOrder(QStringLiteral("o1"))), 3);

    press(page, QStringLiteral("orderCompleteStageButton"));
    pressOnTop(QStringLiteral("orderCompletionNotesConfirm"));
    ASSERT_TRUE(waitUntil([&] { return OrderProductionStageResolver::isFullyCompleted(page->order()); }));
    EXPECT_FALSE(page->order().completedProductionStages.last().completionNotes.has_value());

    // Its author takes it back after saying yes to the question that names it.
    press(page, QStringLiteral("orderStageRevertButton"));
    ASSERT_TRUE(waitUntil([&] { return confirmationTitle() == tr("order_revert_stage_title"); }));
    EXPECT_TRUE(onTop<QLabel>(QStringLiteral("confirmMessage"))->text().contains(QStringLiteral("Assembly")));
    pressOnTop(QStringLiteral("confirmButton"));
    ASSERT_TRUE(waitUntil([&] { return OrderProductionStageResolver::completedCount(page->order()) == 3; }));
    EXPECT_EQ(OrderProductionStageResolver::completedCount(*storedOrder(QStringLiteral("o1"))), 3);
}

// A production worker far down a page taller than the window completes one stage after another:
// each completion rebuilds the page, which stays where he was, the next stage's button under his
// hand, instead of jumping to the top.
TEST_F(OrderDetailPageTest, CompletingAStageKeepsThePagesPlace)
{
    seedOrder(approvedOrder(0));
    signIn(QStringLiteral("producer@a.test"));
    OrderDetailPage *page = openPage(approvedOrder(0), QSize(480, 560));
    ASSERT_TRUE(page);
    auto *scroll = page->findChild<QScrollArea *>(QStringLiteral("orderDetailScroll"));
    ASSERT_TRUE(scroll);
    QScrollBar *bar = scroll->verticalScrollBar();
    // A rebuild laid out: the new column shown (the old ones linger hidden) and the layouts it
    // asked for run (each turn of posted events may post the next).
    const auto settle = [&] {
        ASSERT_TRUE(waitUntil([&] {
            const auto columns = page->findChildren<QWidget *>(QStringLiteral("orderDetailColumn"));
            return std::ranges::count_if(columns, [](QWidget *column) { return column->isVisible(); }) == 1;
        }));
        for (int turn = 0; turn < 4; ++turn)
            QCoreApplication::sendPostedEvents();
    };
    settle();
    ASSERT_GT(bar->maximum(), 0);
    for (int done = 1; done <= 2; ++done) {
        SCOPED_TRACE(done);
        bar->triggerAction(QAbstractSlider::SliderToMaximum);
        const int place = bar->value();
        press(page, QStringLiteral("orderCompleteStageButton"));
        ASSERT_TRUE(waitUntil([&] { return OrderProductionStageResolver::completedCount(page->order()) == done; }));
        // Back where he was once the rebuilt page is laid out (the page is longer than before).
        settle();
        EXPECT_EQ(bar->value(), place);
    }
}

// Deleting asks twice; declining the second question keeps the order.
TEST_F(OrderDetailPageTest, DeletingNeedsBothConfirmations)
{
    seedOrder(pendingOrder());
    signIn(QStringLiteral("owner@a.test"));
    OrderDetailPage *page = openPage(pendingOrder());
    ASSERT_TRUE(page);
    pressMoreAction(page, QStringLiteral("delete"));
    ASSERT_TRUE(waitUntil([&] { return confirmationTitle() == tr("order_delete_title"); }));
    pressOnTop(QStringLiteral("confirmButton"));
    ASSERT_TRUE(waitUntil([&] { return confirmationTitle() == tr("order_delete_second_title"); }));
    EXPECT_EQ(onTop(QStringLiteral("confirmButton"))->text(), tr("order_delete_second_action"));
    pressOnTop(QStringLiteral("cancelButton"));
    ASSERT_TRUE(waitUntil([&] { return routeCount() == 2 && !page->isBusy(); }));
    EXPECT_TRUE(storedOrder(QStringLiteral("o1")).has_value());

    pressMoreAction(page, QStringLiteral("delete"));
    for (const char *title : {"order_delete_title", "order_delete_second_title"}) {
        ASSERT_TRUE(waitUntil([&] { return confirmationTitle() == tr(title); })) << title;
        pressOnTop(QStringLiteral("confirmButton"));
    }
    ASSERT_TRUE(waitUntil([&] { return routeCount() == 1; }));
    EXPECT_FALSE(storedOrder(QStringLiteral("o1")).has_value());
}

// Clearing the assembly date asks first; a fully built order offers neither setting nor clearing.
TEST_F(OrderDetailPageTest, ClearingTheDateAsksAndABuiltOrderOffersNoDateButtons)
{
    Order order = approvedOrder(1);
    order = OrderDetailLifecycleOps::dated(order, userOf(firmA, ownerA), ownerA, at(86400000000LL), at(20)).value();
    seedOrder(order);
    signIn(QStringLiteral("owner@a.test"));
    OrderDetailPage *page = openPage(order);
    ASSERT_TRUE(page && page->dateActions());
    ASSERT_TRUE(page->dateActions()->clearButton());
    press(page, QStringLiteral("orderClearAssemblyDateButton"));
    ASSERT_TRUE(waitUntil([&] { return confirmationTitle() == tr("order_clear_assembly_date_title"); }));
    EXPECT_EQ(onTop<QLabel>(QStringLiteral("confirmMessage"))->text(), tr("order_clear_assembly_date_confirm"));
    pressOnTop(QStringLiteral("cancelButton"));
    ASSERT_TRUE(waitUntil([&] { return routeCount() == 2; }));
    EXPECT_TRUE(storedOrder(QStringLiteral("o1"))->plannedAssemblyDate.has_value());

    press(page, QStringLiteral("orderClearAssemblyDateButton"));
    pressOnTop(QStringLiteral("confirmButton"));
    ASSERT_TRUE(waitUntil([&] { return !page->order().plannedAssemblyDate.has_value(); }));
    EXPECT_FALSE(storedOrder(QStringLiteral("o1"))->plannedAssemblyDate.has_value());
    window_.reset();

    Order built = approvedOrder(4);
    built.id = QStringLiteral("o2");
    built.sourceOfferUnitIndex = 2;
    built.plannedAssemblyDate = at(86400000000LL);
    built.plannedAssemblyDateKeys = {QStringLiteral("2024-05-07")};
    seedOrder(built);
    page = openPage(built);
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->capabilities().showAssemblySection);
    EXPECT_FALSE(page->dateActions());
}

// Opened from elsewhere than the list, the order is read as its viewer may see it: an order the
// user may not see is not shown at all.
TEST_F(OrderDetailPageTest, OpeningByIdShowsOnlyAnOrderTheUserMaySee)
{
    seedOrder(pendingOrder());
    signIn(QStringLiteral("staff@a.test"));
    window_ = std::make_unique<NavigatorWindow>(new QLabel(QStringLiteral("offer")), QSize(480, 1600));
    bool opened = true;
    bool done = false;
    DetachedTask::start([](QWidget *context, bool *opened, bool *done) -> QCoro::Task<void> {
        QCoro::Task<bool> opening = OrderDetailPage::openById(context, QStringLiteral("o1"));
        *opened = co_await std::move(opening);
        *done = true;
    }(window_->navigator.get(), &opened, &done));
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_FALSE(opened);
    EXPECT_EQ(currentToastText(), tr("order_detail_not_available"));
    EXPECT_EQ(routeCount(), 1);

    signIn(QStringLiteral("owner@a.test"));
    done = false;
    DetachedTask::start([](QWidget *context, bool *opened, bool *done) -> QCoro::Task<void> {
        QCoro::Task<bool> opening = OrderDetailPage::openById(context, QStringLiteral("o1"));
        *opened = co_await std::move(opening);
        *done = true;
    }(window_->navigator.get(), &opened, &done));
    ASSERT_TRUE(waitUntil([&] { return window_->find<OrderDetailPage>() != nullptr; }));
    EXPECT_EQ(window_->find<OrderDetailPage>()->order().id, QStringLiteral("o1"));
    // The opening ends with the page closed; it writes into this test's flags, so it ends here.
    window_->navigator->handleBackRequest();
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_TRUE(opened);
}

// Opening the order adds its users to its offer where they are missing, and takes nobody off;
// the access sheet's list is stored on the order and becomes its offers' list.
// Unfinished: the run stalls before its first check; the callable and the service it drives are
// covered by the test below and by the page opening as a manager.
TEST_F(OrderDetailPageTest, TheOrdersUsersReachItsOfferOnOpeningAndOnSaving)
{
    Offer listed = offer_;
    listed.visibleToUserIds = {staff};
    seed(firmA, listed);
    Order order = pendingOrder();
    order.visibleToUserIds = {viewer};
    seedOrder(order);
    signIn(QStringLiteral("owner@a.test"));
    OrderDetailPage *page = openPage(order);
    ASSERT_TRUE(page);
    // As the back end stores it.
    const auto offerList = [this] {
        const cloud::DocumentSnapshot doc = valueOf(store->doc(offerPath(firmA, offer_.id)).get());
        QStringList ids;
        for (const cloud::Value &id : doc.get(QStringLiteral("visibleToUserIds")).toArray())
            ids << id.toString();
        return ids;
    };
    ASSERT_TRUE(waitUntil([&] { return offerList() == QStringList({staff, viewer}); }, 20000)) << offerList().join(',').toStdString();

    succeed(OrderRecordAccessService::saveVisibleToUserIds(QStringLiteral("o1"), {orderClerk}));
    EXPECT_EQ(storedOrder(QStringLiteral("o1"))->visibleToUserIds, QStringList{orderClerk});
    EXPECT_EQ(offerList(), QStringList{orderClerk});
    page->applyAccessList({orderClerk});
    EXPECT_EQ(page->order().visibleToUserIds, QStringList{orderClerk});

    // Someone who may not manage the order's access stores nothing.
    signIn(QStringLiteral("approver@a.test"));
    const std::exception_ptr refused = accounts::failureOf(OrderRecordAccessService::saveVisibleToUserIds(QStringLiteral("o1"), {staff}));
    ASSERT_TRUE(refused);
    EXPECT_THROW(std::rethrow_exception(refused), features::offers::RecordAccessDeniedException);
    EXPECT_EQ(storedOrder(QStringLiteral("o1"))->visibleToUserIds, QStringList{orderClerk});
}

// A crafted client of the firm asking the back end to carry an order's list: what is there
// already is not written again, and only who may manage the order's access gets anything done.
TEST_F(OrderDetailPageTest, CarryingTheListWritesOnlyWhatIsMissingAndOnlyForItsManagers)
{
    Order order = pendingOrder();
    order.visibleToUserIds = {viewer};
    seedOrder(order);
    const auto call = [&](const QString &email, const QString &mode) {
        computerOf(email);
        return computers.back().second->functions().callable(OrderAccessFunctions::kSyncOrderOfferChainAccess)
            .call({{QStringLiteral("orderId"), QStringLiteral("o1")}, {QStringLiteral("mode"), mode}});
    };
    const auto written = [](const cloud::MapValue &answer) { return answer.at(QStringLiteral("offerIds")).toArray().size(); };
    EXPECT_EQ(written(valueOf(call(QStringLiteral("owner@a.test"), OrderAccessFunctions::kModeAddMissing))), 1u);
    EXPECT_EQ(written(valueOf(call(QStringLiteral("owner@a.test"), OrderAccessFunctions::kModeAddMissing))), 0u);
    EXPECT_EQ(written(valueOf(call(QStringLiteral("owner@a.test"), OrderAccessFunctions::kModeWhole))), 0u);
    EXPECT_ANY_THROW(valueOf(call(QStringLiteral("approver@a.test"), OrderAccessFunctions::kModeWhole)));
}

// Two computers on one order: the detail on A follows B's changes; an action A takes on the order
// as it last showed it, after B cancelled it, is refused with a warning and the cancelled order.
TEST_F(OrderDetailPageTest, AnotherComputersChangeShowsAndAStaleActionWarns)
{
    seedOrder(approvedOrder(1));
    signIn(QStringLiteral("owner@a.test"));
    OrderDetailPage *page = openPage(approvedOrder(1));
    ASSERT_TRUE(page);

    // B, a manager signed in on a computer of its own, holds the order through the rules.
    const cloud::DocumentStore b = computerOf(QStringLiteral("owner@a.test"));
    OrderDetailController::Environment env;
    const auth::AppUser founder = userOf(firmA, ownerA);
    env.currentUser = [founder] { return std::optional<auth::AppUser>(founder); };
    env.ownerId = [this](const std::optional<auth::AppUser> &) { return std::optional<QString>(ownerA); };
    const QString company = firmA;
    env.scope = [b, company]() -> QCoro::Task<core::FirestorePathResolver> {
        co_return core::FirestorePathResolver(b, company, QStringLiteral("modular_tank"));
    };
    OrderDetailController onB(*storedOrder(QStringLiteral("o1")), {}, env);
    ASSERT_TRUE(valueOf(OrderDetailLifecycleOps::setOnHold(onB, std::nullopt, OrderHoldReason::paymentNotMade)));
    ASSERT_TRUE(waitUntil([&] { return page->order().isOnHold; }));
    EXPECT_EQ(page->actionLayout().primary, QList<OrderDetailActionId>{OrderDetailActionId::clearHold});
    ASSERT_TRUE(valueOf(OrderDetailLifecycleOps::clearOnHold(onB)));
    ASSERT_TRUE(waitUntil([&] { return !page->order().isOnHold; }));

    // A has not heard of B's cancellation yet when it puts the order on hold.
    page->stopFollowingStoredOrder();
    ASSERT_TRUE(valueOf(OrderDetailLifecycleOps::cancelOrder(onB)));
    pressMoreAction(page, QStringLiteral("setHold"));
    pressOnTop(QStringLiteral("orderHoldSubmitButton"));
    ASSERT_TRUE(waitUntil([&] { return page->order().status == OrderStatus::cancelled; }));
    EXPECT_EQ(currentToastText(), tr("order_stale_state"));
    EXPECT_FALSE(page->order().isOnHold);
    EXPECT_FALSE(storedOrder(QStringLiteral("o1"))->isOnHold);
    EXPECT_EQ(page->actionLayout().primary, QList<OrderDetailActionId>{OrderDetailActionId::reactivate});
}

} // namespace
