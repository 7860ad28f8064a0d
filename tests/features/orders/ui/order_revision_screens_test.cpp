/*
 * Runs the revision detail screen and the sales set-up against the embedded back end, from the
 * click to the stored document. A test seeds a revision, signs a user in, opens the screen, waits
 * until loading has ended and presses buttons. The checks then look at the screen's own state, at
 * the value it closes with and at the documents read back from the store. Waiting comes before the
 * checks because loads and writes finish later in the event loop.
 */
#include "tests/features/orders/ui/order_revision_screens_fixture.h"

#include "core/services/firebase_connectivity_guard.h"
#include "features/orders/detail/order_detail_controller.h"
#include "features/orders/detail/pages/order_detail_page.h"
#include "features/orders/detail/pages/order_detail_screens.h"
#include "core/services/firebase_reachability_service.h"
#include "core/utils/app_clock.h"
#include "tests/core/support/manual_clock.h"

#include <QTest>

namespace {

// The customer's yes, recorded by the founder: the comparison of both offers, then the screen
// closes with the order rewritten from the revision offer and the opener told of it.
TEST_F(OrderRevisionScreensTest, ApprovalByClickClosesWithTheRevisedOrder)
{
    seedRevision(aRevision(OrderRevisionStatus::pendingCustomerApproval));
    signInUser(QStringLiteral("owner@a.test"));
    OrderRevisionDetailPage *page = openDetail(aRevision(OrderRevisionStatus::pendingCustomerApproval));
    ASSERT_TRUE(page);
    // The offers behind the comparison are read after the page opens, so cards and links are
    // complete only when loading has ended.
    ASSERT_TRUE(waitUntil([&] { return !page->isLoading(); }));
    ASSERT_TRUE(page->baselineOffer().has_value());
    EXPECT_EQ(page->baselineOffer()->id, base.id);
    // The cost section is there because aRevision gives a priced revision a cost of 250.
    EXPECT_EQ(shownCards(page), (QStringList{QStringLiteral("order_revision_section_status"),
                                            QStringLiteral("order_revision_section_original_order"),
                                            QStringLiteral("order_revision_section_revised_order"),
                                            QStringLiteral("order_revision_section_operational_cost")}));
    EXPECT_EQ(page->offerLinkTitles(), (QStringList{tr("order_revision_view_original_offer"), tr("order_revision_view_offer")}));

    press(page, QStringLiteral("OrderRevisionDetailActionId.approve"));
    ASSERT_TRUE(waitUntil([&] { return closedWith_->has_value(); }));
    // The type of the result tells the opener what happened: an Order after an approval, an
    // OrderRevision after a cancellation and an invalid QVariant after a plain close. It is
    // checked first because value<Order>() would return a default order for a type it cannot
    // convert.
    ASSERT_EQ((*closedWith_)->metaType(), QMetaType::fromType<Order>());
    const Order approved = (*closedWith_)->value<Order>();
    EXPECT_EQ(approved.activeRevisionNumber, 1);
    EXPECT_EQ(approved.activeSourceOfferId, std::optional<QString>(revisionOffer.id));
    EXPECT_EQ(storedRevision(QStringLiteral("r1")).status, OrderRevisionStatus::approved);
    EXPECT_EQ(storedOrder(order.id).activeRevisionNumber, 1);
    ASSERT_FALSE(updates_->isEmpty());
    EXPECT_EQ(updates_->last().activeRevisionNumber, 1);
}

// An approval the controller refuses (the revision offer was deleted meanwhile) says so and
// leaves the screen open and usable.
TEST_F(OrderRevisionScreensTest, ARefusedApprovalSaysSoAndKeepsTheScreen)
{
    OrderRevision r = aRevision(OrderRevisionStatus::pendingCustomerApproval);
    // No offer with this id is stored, while the revision itself is still complete enough for the
    // screen to offer the approval.
    r.revisionOfferId = QStringLiteral("gone");
    seedRevision(r);
    signInUser(QStringLiteral("approver@a.test"));
    OrderRevisionDetailPage *page = openDetail(r);
    ASSERT_TRUE(page);
    ASSERT_TRUE(waitUntil([&] { return !page->isLoading(); }));
    press(page, QStringLiteral("OrderRevisionDetailActionId.approve"));
    ASSERT_TRUE(waitUntil([&] { return currentToastText() == tr("order_revision_approve_failed"); }));
    ASSERT_TRUE(waitUntil([&] { return !page->isBlocking(); }));
    EXPECT_FALSE(closedWith_->has_value());
    EXPECT_TRUE(page->isOpen());
    EXPECT_EQ(storedRevision(r.id).status, OrderRevisionStatus::pendingCustomerApproval);
    // visibleButton also asks for an enabled button, so this shows that the approval can be tried
    // again.
    EXPECT_TRUE(waitUntil([&] { return visibleButton(page, QStringLiteral("OrderRevisionDetailActionId.approve")) != nullptr; }));
}

// The rejection asks for a reason (spaces alone are refused, typing clears the message) and the
// screen stays open on the rejected revision, which offers only "close".
TEST_F(OrderRevisionScreensTest, RejectionByClickKeepsTheScreenOnTheRejectedRevision)
{
    seedRevision(aRevision(OrderRevisionStatus::pendingCustomerApproval));
    signInUser(QStringLiteral("owner@a.test"));
    OrderRevisionDetailPage *page = openDetail(aRevision(OrderRevisionStatus::pendingCustomerApproval));
    ASSERT_TRUE(page);
    ASSERT_TRUE(waitUntil([&] { return !page->isLoading(); }));

    press(page, QStringLiteral("moreActionsButton"));
    // The sheet with further actions lies above the page, so its entries are searched for from the
    // top route and not from the page.
    pressOnTop(QStringLiteral("moreAction_reject"));
    typeOnTop(QStringLiteral("orderRejectReasonField"), QStringLiteral("   "));
    pressOnTop(QStringLiteral("orderRejectSubmitButton"));
    auto *validation = onTop<QLabel>(QStringLiteral("orderRejectValidation"));
    ASSERT_TRUE(validation);
    EXPECT_TRUE(validation->isVisible());
    EXPECT_EQ(validation->text(), tr("order_reject_reason_required"));
    // The editor still holds the three spaces typed before, so the reason now has spaces at both
    // ends. The stored reason compared below has neither, which shows that it is trimmed.
    typeOnTop(QStringLiteral("orderRejectReasonField"), QStringLiteral("Too dear "));
    EXPECT_FALSE(validation->isVisible());
    pressOnTop(QStringLiteral("orderRejectSubmitButton"));

    // The status and the end of blocking are polled together, so that the action layout is read
    // when the rejection has settled.
    ASSERT_TRUE(waitUntil([&] { return page->revision().status == OrderRevisionStatus::rejected && !page->isBlocking(); }));
    EXPECT_FALSE(closedWith_->has_value());
    const OrderRevision stored = storedRevision(QStringLiteral("r1"));
    EXPECT_EQ(stored.status, OrderRevisionStatus::rejected);
    EXPECT_EQ(stored.rejectionReason, std::optional<QString>(QStringLiteral("Too dear")));
    EXPECT_EQ(page->actionLayout().primaryActions, QList<OrderRevisionDetailActionId>{OrderRevisionDetailActionId::close});
    EXPECT_FALSE(page->actionLayout().hasSheet());
    EXPECT_FALSE(visibleButton(page, QStringLiteral("moreActionsButton")));
    press(page, QStringLiteral("OrderRevisionDetailActionId.close"));
    ASSERT_TRUE(waitUntil([&] { return closedWith_->has_value(); }));
    EXPECT_FALSE((*closedWith_)->isValid());
}

// Withdrawing a request made over three orders: the confirmation names the group, every member
// is cancelled and the screen closes with the cancelled revision.
TEST_F(OrderRevisionScreensTest, CancellingAGroupedRequestByClickClosesWithTheCancelledRevision)
{
    const OrderRevision own = seedGroup({1, 1, 1}).first();
    signInUser(QStringLiteral("owner@a.test"));
    OrderRevisionDetailPage *page = openDetail(own);
    ASSERT_TRUE(page);
    ASSERT_TRUE(waitUntil([&] { return !page->isLoading(); }));
    EXPECT_EQ(page->actionLayout().sheetActions,
              (QList<OrderRevisionDetailActionId>{OrderRevisionDetailActionId::reject, OrderRevisionDetailActionId::cancel}));

    press(page, QStringLiteral("moreActionsButton"));
    pressOnTop(QStringLiteral("moreAction_cancel"));
    QLabel *message = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (message = onTop<QLabel>(QStringLiteral("confirmMessage"))) != nullptr; }));
    // The revision lists three orders in groupedOrderIds, which calls for the wording for a group
    // and not the one for a single request.
    EXPECT_EQ(message->text(), tr("order_revision_cancel_confirm_pending_group"));
    pressOnTop(QStringLiteral("confirmButton"));

    ASSERT_TRUE(waitUntil([&] { return closedWith_->has_value(); }));
    ASSERT_EQ((*closedWith_)->metaType(), QMetaType::fromType<OrderRevision>());
    EXPECT_EQ((*closedWith_)->value<OrderRevision>().status, OrderRevisionStatus::cancelled);
    // r2 and r3 were not opened, so their status in the store shows that the cancellation reached
    // the whole group.
    for (const QString &id : {QStringLiteral("r1"), QStringLiteral("r2"), QStringLiteral("r3")})
        EXPECT_EQ(storedRevision(id).status, OrderRevisionStatus::cancelled) << id.toStdString();
    EXPECT_EQ(storedOrder(order.id).activeRevisionNumber, 0);
}

// Creating the offer runs the sales flow it was given (here: the priced revision stored as the
// flow stores it), then the screen shows the revision as stored, with both offers and
// their prices; opened without that flow, the same button does nothing.
TEST_F(OrderRevisionScreensTest, CreatingTheOfferShowsTheRevisionAsStoredAfterTheSalesFlow)
{
    const OrderRevision requested = aRevision(OrderRevisionStatus::pendingOffer);
    seedRevision(requested);
    signInUser(QStringLiteral("owner@a.test"));

    OrderRevisionDetailPage *page = openDetail(requested);
    ASSERT_TRUE(page);
    ASSERT_TRUE(waitUntil([&] { return !page->isLoading(); }));
    press(page, QStringLiteral("OrderRevisionDetailActionId.createOffer"));
    EXPECT_FALSE(page->isBlocking());
    EXPECT_EQ(page->revision().status, OrderRevisionStatus::pendingOffer);
    // Takes the first screen down before the second one opens, so that find cannot come upon the
    // old page.
    window_.reset();

    // The count is shared with the coroutine, and the check for 1 below shows that one click runs
    // the flow once.
    auto flows = std::make_shared<int>(0);
    const Offer attached = revisionOffer;
    page = openDetail(requested, [flows, attached](OrderRevision revision) -> QCoro::Task<void> {
        ++*flows;
        // Fields left unset here keep the value the revision had, so the copy goes from waiting
        // for its offer to waiting for the customer with the request unchanged. The offer itself
        // has been in the store since SetUp.
        OrderRevisionCopyWith priced;
        priced.status = OrderRevisionStatus::pendingCustomerApproval;
        priced.revisionOfferId = attached.id;
        priced.revisionOfferNumber = attached.offerNumber;
        priced.reason = OrderRevisionReason::customerRequest;
        priced.operationalCostBearer = OrderRevisionOperationalCostBearer::customer;
        priced.operationalCostInclVat = 80;
        QCoro::Task<void> saving = AppRepositoryRegistry::orderRevisionRepository().saveRevision(revision.copyWith(priced));
        co_await std::move(saving);
    });
    ASSERT_TRUE(page);
    ASSERT_TRUE(waitUntil([&] { return !page->isLoading(); }));
    EXPECT_EQ(shownCards(page), (QStringList{QStringLiteral("order_revision_section_status"),
                                            QStringLiteral("order_revision_section_original_order"),
                                            QStringLiteral("order_revision_section_revised_order")}));
    press(page, QStringLiteral("OrderRevisionDetailActionId.createOffer"));
    ASSERT_TRUE(waitUntil([&] { return page->revisionOffer().has_value() && !page->isBlocking(); }));
    EXPECT_EQ(*flows, 1);
    EXPECT_EQ(page->revision().status, OrderRevisionStatus::pendingCustomerApproval);
    EXPECT_EQ(page->revisionOffer()->id, revisionOffer.id);
    EXPECT_EQ(page->offerLinkTitles(), (QStringList{tr("order_revision_view_original_offer"), tr("order_revision_view_offer")}));
    const OrderRevisionComparisonRows rows = page->comparisonRows();
    ASSERT_FALSE(rows.revisedOrderRows.isEmpty());
    // The last row is the price of the revision offer, 1500 in the fixture, written with a
    // thousands separator and two decimals in the English format.
    EXPECT_EQ(rows.revisedOrderRows.last().value, QStringLiteral("1,500.00 TL"));
    EXPECT_TRUE(rows.revisedOrderRows.last().emphasized);
    EXPECT_EQ(rows.operationalCostRows.size(), 2);
    EXPECT_EQ(page->actionLayout().primaryActions,
              (QList<OrderRevisionDetailActionId>{OrderRevisionDetailActionId::approve, OrderRevisionDetailActionId::editPricing}));
}

// From the order detail: the revision of the history opens its detail, and the order detail
// redraws with the order the approval rewrote.
TEST_F(OrderRevisionScreensTest, TheOrderDetailOpensTheRevisionAndTakesTheApprovedOrder)
{
    seedRevision(aRevision(OrderRevisionStatus::pendingCustomerApproval));
    OrderDetailScreens screens;
    // The order detail opens the revision screen through this hook; TearDown installs an empty set
    // again, so it does not reach into other tests.
    screens.openRevisionDetail = &OrderRevisionDetailPage::openForOrder;
    OrderDetailScreens::install(screens);
    signInUser(QStringLiteral("owner@a.test"));
    window_ = std::make_unique<NavigatorWindow>(new QLabel(QStringLiteral("orders tab")), QSize(480, 1600));
    DetachedTask::start(OrderDetailPage::open(window_->navigator.get(), order));
    OrderDetailPage *detail = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (detail = window_->find<OrderDetailPage>()) != nullptr; }));
    ASSERT_TRUE(waitUntil([&] { return detail->pendingLoads() == 0; }));

    press(detail, QStringLiteral("orderRevisionHistoryRow_1"));
    OrderRevisionDetailPage *page = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (page = window_->find<OrderRevisionDetailPage>()) != nullptr; }));
    ASSERT_TRUE(waitUntil([&] { return !page->isLoading(); }));
    press(page, QStringLiteral("OrderRevisionDetailActionId.approve"));

    // This reads the order held by the page, not the store, so it shows that the change travelled
    // back from the revision screen.
    ASSERT_TRUE(waitUntil([&] { return detail->order().activeRevisionNumber == 1; }));
    EXPECT_EQ(detail->order().activeSourceOfferId, std::optional<QString>(revisionOffer.id));
    ASSERT_TRUE(waitUntil([&] { return window_->navigator->topRoute()->widget() == detail; }));
}

// The back end stops answering while the screen opens: the reads behind the comparison fail, and
// the screen leaves its loading state to show the revision without a comparison.
TEST_F(OrderRevisionScreensTest, FailedLoadEndsLoadingWithoutComparison)
{
    const OrderRevision r = aRevision(OrderRevisionStatus::pendingCustomerApproval);
    seedRevision(r);
    signInUser(QStringLiteral("owner@a.test"));
    // The failing probe, the driven clock and the forgotten access have to be in place before the
    // page opens, because opening starts the load.
    FirebaseReachabilityService::setBackendForTesting(FirebaseReachabilityService::Backend{
        []() -> QCoro::Task<void> {
            // The co_return after the throw makes this lambda a coroutine, so the exception is
            // stored in the task and comes out where it is awaited, not at the call.
            throw cloud::BackEndException(QStringLiteral("documents"), QStringLiteral("unavailable"), QStringLiteral("down"));
            co_return;
        },
        []() -> QCoro::Task<void> { co_return; }});
    auto clock = std::make_shared<ManualClock>();
    AppClock::setInstanceForTesting(clock);
    FirebaseConnectivityGuard::forgetVerifiedAccess();

    OrderRevisionDetailPage *page = openDetail(r);
    ASSERT_TRUE(page);
    // The probe's pauses between attempts pass on the driven clock.
    for (int second = 0; second < 60 && page->isLoading(); ++second) {
        ASSERT_TRUE(testsupport::waitForIdleWorkers());
        QCoreApplication::processEvents();
        clock->advance(std::chrono::seconds(1));
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(waitUntil([&] { return !page->isLoading(); }));
    EXPECT_FALSE(page->revisionOffer().has_value());
    EXPECT_FALSE(page->baselineOffer().has_value());
    EXPECT_EQ(page->comparisonRows(), OrderRevisionComparisonRows{});
    // Without offers the comparison has no rows, and shownCards leaves out cards without rows, so
    // the status card alone remains.
    EXPECT_EQ(shownCards(page), QStringList{QStringLiteral("order_revision_section_status")});
    EXPECT_FALSE(page->findChild<QWidget *>(QStringLiteral("orderRevisionOfferLinks")));
    // The skeleton is gone and the actions are offered.
    EXPECT_TRUE(visibleButton(page, QStringLiteral("OrderRevisionDetailActionId.approve")));
}

// The sales set-up of a revision over three orders: the cost of this order's tank counted once
// per order, the offer numbered after the group's highest revision and the chain's first offer,
// and the reason "other" only with a note.
TEST_F(OrderRevisionScreensTest, SalesSetupCountsTheGroupAndNumbersAfterItsHighestRevision)
{
    const QStringList group{order.id, QStringLiteral("o2"), QStringLiteral("o3")};
    // The opened revision is number 2 while its group reaches 3, so a number taken from the
    // revision itself could be told apart from the highest one.
    const OrderRevision own = seedGroup({2, 3, 3}).first();
    // The order follows its first revision offer, itself derived from the base offer.
    Offer parent = revisionOffer;
    // The parent is a changed copy that goes straight to the page; the store keeps the offer
    // without these two values. They are what puts the 10 % margin on the cost and leaves VAT off.
    parent.isVatFree = true;
    parent.additionalMarginPercent = 10;
    signInUser(QStringLiteral("owner@a.test"));

    OrderRevisionSalesSetupPage *page = openSalesSetup(parent, own);
    ASSERT_TRUE(page);
    const auto chosen = chosen_;
    // The number depends on the other revisions of the group, which are read after the page opens.
    ASSERT_TRUE(waitUntil([&] { return !page->isHydratingNumbering(); }));

    // 3 × 2 × 2 modules, 12.5 m³, the default unit prices: shipping 26 panels × 300 + 500 = 8,300;
    // assembly 20 wall panels × (400 + 100) + 12.5 × 10 = 10,125; with 10 % margin 20,267.50 for
    // one order, VAT-free; three orders 60,802.50.
    EXPECT_EQ(page->costText(), QStringLiteral("60,802.50 TL"));
    EXPECT_EQ(page->offerRevisionNumber(), 3);
    // The parent's own number ends in -R1; the root is the base offer, so the plain base number is
    // expected here.
    EXPECT_EQ(page->rootOfferNumber(), base.offerNumber);
    EXPECT_EQ(page->hintText(), tr("order_revision_operational_cost_on_offer_hint"));
    page->chooseBearer(OrderRevisionOperationalCostBearer::thirdParty);
    EXPECT_EQ(page->hintText(), tr("order_revision_operational_cost_internal_hint"));
    EXPECT_EQ(page->costText(), QStringLiteral("60,802.50 TL"));

    page->chooseReason(OrderRevisionReason::other);
    press(page, QStringLiteral("orderRevisionContinueToPricing"));
    EXPECT_EQ(page->noteError(), std::optional<QString>(tr("order_revision_reason_note_required")));
    EXPECT_FALSE(chosen->has_value());
    auto *note = page->findChild<QWidget *>(QStringLiteral("orderRevisionReasonNoteField"))->findChild<QPlainTextEdit *>();
    ASSERT_TRUE(note);
    note->setFocus();
    QTest::keyClicks(note, QStringLiteral("  Site moved  "));
    EXPECT_FALSE(page->noteError().has_value());
    press(page, QStringLiteral("orderRevisionContinueToPricing"));

    ASSERT_TRUE(waitUntil([&] { return chosen->has_value(); }));
    // The set-up closed with a choice; leaving it without one would fill the outer optional and
    // leave the inner one empty.
    ASSERT_TRUE(chosen->value().has_value());
    const orders::RevisionOfferContext context = *chosen->value();
    EXPECT_EQ(context.offerRevisionNumber, 3);
    EXPECT_EQ(context.rootOfferNumber, base.offerNumber);
    EXPECT_EQ(context.groupedOrderIds, group);
    EXPECT_EQ(context.reason, OrderRevisionReason::other);
    EXPECT_EQ(context.reasonNote, QStringLiteral("Site moved"));
    EXPECT_EQ(context.operationalCostBearer, OrderRevisionOperationalCostBearer::thirdParty);
    // The amount is a double that went through a margin factor, so it is compared with a
    // tolerance.
    EXPECT_NEAR(context.operationalCostInclVat, 60802.5, 1e-6);
    EXPECT_EQ(context.revision.id, own.id);
}

} // namespace
