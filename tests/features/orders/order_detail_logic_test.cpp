/*
 * Checks the decisions behind the order detail page: which actions a user gets, where they are
 * placed, and who may request, price, approve, reject or cancel a revision. Orders in each state
 * come from small builders on top of the shared fixtures, and the users differ by the right they
 * hold. Control mostly runs from an order, a user and the loaded extras into
 * OrderDetailCapabilities::resolve, whose result is then laid out as buttons or restricted to the
 * screens that exist. Further tests cover the revision history text, the loader's choice of the
 * pending revision, actor names and the orders that may join a revision request.
 */
#include "features/orders/detail/pages/order_detail_action_layout.h"
#include "features/orders/detail/pages/order_detail_capabilities.h"
#include "features/orders/detail/pages/order_detail_handlers.h"
#include "features/orders/detail/pages/order_detail_page_loader.h"
#include "features/orders/detail/pages/order_detail_screens.h"
#include "features/orders/detail/order_actor_display_name.h"
#include "features/orders/domain/rules/order_revision_policy.h"
#include "features/orders/domain/rules/order_revision_sibling_eligibility.h"
#include "tests/features/orders/order_fixtures.h"

#include "core/localization/label_translation.h"
#include "core/stores/app_settings.h"

#include <gtest/gtest.h>

using namespace orderfixtures;

namespace {

using User = std::optional<auth::AppUser>;
using Id = OrderDetailActionId;

// Starts a user without naming any right; the constants below each add one. The id matters as much
// as the right, since some rules compare it with the ids stored on an order or a revision.
auth::AppUser staff(const QString &id)
{
    return auth::AppUser(id, QStringLiteral("Staff"), id + QStringLiteral("@example.com"));
}

// An empty optional means nobody is signed in, which is different from a user without rights.
const User nobody;
const User manager = staff(QStringLiteral("manager-1")).withIsManager(true);
// Has the same id as the creator of plainOrder() and the same right as `approver`. Only the id
// separates the two, so a different result for them comes from the rule about one's own order.
const User approverCreator = staff(QStringLiteral("creator-1")).withApproveOrders(true);
const User approver = staff(QStringLiteral("approver-1")).withApproveOrders(true);
const User producer = staff(QStringLiteral("worker-1")).withEnterProductionStages(true);
const User assembler = staff(QStringLiteral("fitter-1")).withEnterAssemblyAndDelivery(true);
const User seller = staff(QStringLiteral("seller-1")).withCreateQuotes(true);

// Builds the stages "Stage 1" to "Stage n" and marks the first `done` of them complete; the
// defaults leave Stage 3 next. `done` must not exceed `stages`, because the second loop reads the
// snapshot by index.
Order approved(qsizetype stages = 4, qsizetype done = 2)
{
    Order order = plainOrder();
    order.status = OrderStatus::approved;
    order.workOrderNumber = 3000;
    order.approvedByUserId = QStringLiteral("manager-1");
    order.approvedAt = at(10);
    for (qsizetype i = 0; i < stages; ++i)
        order.productionStageSnapshot << QStringLiteral("Stage %1").arg(i + 1);
    for (qsizetype i = 0; i < done; ++i)
        order.completedProductionStages << entry(order.productionStageSnapshot.at(i));
    return order;
}

// The starting order must fit the earlier status: one cancelled while pending has no approval,
// work order number or stages, while any other value of `before` starts from an approved order
// with two of four stages done.
Order cancelled(const QString &before)
{
    Order order = before == QStringLiteral("pendingApproval") ? plainOrder() : approved();
    order.status = OrderStatus::cancelled;
    order.statusBeforeCancel = before;
    order.cancelledByUserId = QStringLiteral("manager-1");
    order.cancelledAt = at(20);
    return order;
}

// Takes a copy, so the caller's order stays as it was. The status is left alone: a hold lies on
// top of it, and held(approved()) is still an approved order.
Order held(Order order)
{
    order.isOnHold = true;
    order.holdReason = OrderHoldReason::paymentNotMade;
    order.holdSetByUserId = QStringLiteral("manager-1");
    order.holdSetAt = at(30);
    return order;
}

// No requester is set, so a test about someone's own request must fill in requestedByUserId
// itself. The id follows the number, which keeps several revisions in one list distinct.
OrderRevision revision(OrderRevisionStatus status, qint64 number = 1, std::optional<QString> offerNumber = std::nullopt)
{
    OrderRevision r;
    r.id = QStringLiteral("rev-%1").arg(number);
    r.orderId = QStringLiteral("order-1");
    r.revisionNumber = number;
    r.status = status;
    r.revisionOfferNumber = std::move(offerNumber);
    return r;
}

// Runs both steps as one: rights and state become capabilities, and these become button
// placements. `linkedLoaded` goes into both, as an offer whose id matches the order's source for
// the first step and as the plain flag for the second.
OrderDetailActionLayout layoutFor(const Order &order, const User &user, bool linkedLoaded = false,
                                  const std::optional<FinancialRecord> &record = std::nullopt,
                                  const std::optional<OrderRevision> &pending = std::nullopt)
{
    std::optional<offers::Offer> linked;
    if (linkedLoaded) {
        offers::Offer offer;
        offer.id = order.sourceOfferId;
        linked = offer;
    }
    return OrderDetailActionLayout::resolve(OrderDetailCapabilities::resolve(record, linked, order, pending, user),
                                            linkedLoaded);
}

} // namespace

// Which buttons each person gets on the order in each state: the placements, in display order.
TEST(OrderDetailLayoutTest, EachStateAndPersonGetsItsActionsInOrder)
{
    struct Case {
        const char *name;
        Order order;
        User user;
        bool linkedLoaded;
        QList<Id> shortcuts;
        QList<Id> primary;
        QList<Id> sheet;
    };
    // The pending order has no work order number, so no case on it expects the work order
    // shortcut. The creator who may approve gets neither approve nor reject on their own order,
    // while another approver gets both. A hold puts clearHold first among the primary buttons and
    // takes setHold off the sheet. Cancelling leaves a manager reactivation, access and deletion.
    // The last two cases load the linked offer and still expect nothing, so being signed in comes
    // before everything else.
    const QList<Case> cases{
        {"manager, pending without number", plainOrder(), manager, false, {}, {Id::approve},
         {Id::recordAccess, Id::reject, Id::cancel, Id::deleteOrder}},
        {"approving creator, pending", plainOrder(), approverCreator, false, {}, {}, {Id::recordAccess}},
        {"other approver, pending", plainOrder(), approver, false, {}, {Id::approve}, {Id::reject}},
        {"manager, cancelled", cancelled(QStringLiteral("approved")), manager, false, {}, {Id::reactivate},
         {Id::recordAccess, Id::deleteOrder}},
        {"manager, in production on hold", held(approved()), manager, false, {Id::workOrder}, {Id::clearHold, Id::requestRevision},
         {Id::recordAccess, Id::cancel, Id::deleteOrder}},
        {"approver, on hold", held(approved()), approver, false, {Id::workOrder}, {Id::clearHold}, {}},
        {"manager, in production", approved(), manager, true, {Id::viewLinkedOffer, Id::workOrder},
         {Id::requestRevision}, {Id::recordAccess, Id::setHold, Id::cancel, Id::deleteOrder}},
        {"nobody, pending", plainOrder(), nobody, true, {}, {}, {}},
        {"nobody, in production", approved(), nobody, true, {}, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const OrderDetailActionLayout layout = layoutFor(c.order, c.user, c.linkedLoaded);
        // Lists compare element by element, so a button in the wrong position fails as well as a
        // missing one.
        EXPECT_EQ(layout.shortcuts, c.shortcuts);
        EXPECT_EQ(layout.primary, c.primary);
        EXPECT_EQ(layout.sheet, c.sheet);
    }
}

// The arguments of resolve are financial record, linked offer, order, pending revision and user;
// an empty brace means that item was not loaded. The next stage is an optional label, and having
// no value means that no stage control is offered.
TEST(OrderDetailCapabilitiesTest, StageControlsFollowStateAndRights)
{
    // Cancelled and held orders offer no stage controls, whoever looks.
    EXPECT_FALSE(OrderDetailCapabilities::resolve({}, {}, cancelled(QStringLiteral("approved")), {}, manager).nextStageLabel);
    EXPECT_FALSE(OrderDetailCapabilities::resolve({}, {}, held(approved()), {}, manager).nextStageLabel);
    // Four stages, two done: the third is next for production staff, not for the fitter...
    EXPECT_EQ(OrderDetailCapabilities::resolve({}, {}, approved(4, 2), {}, producer).nextStageLabel, QStringLiteral("Stage 3"));
    // Two of four are done, so the next stage is the third and not the last one, which is the only
    // one the fitter is offered here.
    EXPECT_FALSE(OrderDetailCapabilities::resolve({}, {}, approved(4, 2), {}, assembler).nextStageLabel);
    // ...and the last stage is the fitter's.
    EXPECT_EQ(OrderDetailCapabilities::resolve({}, {}, approved(4, 3), {}, assembler).nextStageLabel, QStringLiteral("Stage 4"));
    // With four of four done nothing is next, even for a manager.
    EXPECT_FALSE(OrderDetailCapabilities::resolve({}, {}, approved(4, 4), {}, manager).nextStageLabel);

    // A fully built order offers neither setting nor clearing the date, but still shows a set one.
    Order done = approved(4, 4);
    EXPECT_FALSE(OrderDetailCapabilities::resolve({}, {}, done, {}, manager).canSetAssemblyDate);
    // The date is set only after the check without one, so the section shown below is due to the
    // date and not to a right to change it.
    done.plannedAssemblyDate = at(50);
    const OrderDetailCapabilities doneCaps = OrderDetailCapabilities::resolve({}, {}, done, {}, manager);
    EXPECT_FALSE(doneCaps.canSetAssemblyDate);
    EXPECT_FALSE(doneCaps.canClearAssemblyDate);
    EXPECT_TRUE(doneCaps.showAssemblySection);
    // Without a date a user who may not set one sees no section at all.
    EXPECT_FALSE(OrderDetailCapabilities::resolve({}, {}, approved(), {}, producer).showAssemblySection);
}

TEST(OrderDetailCapabilitiesTest, AccountingNeedsTheRecordAndTheRightToSeeIt)
{
    FinancialRecord record;
    // The record carries the id of the order it belongs to, "order-1" as in plainOrder().
    record.id = QStringLiteral("order-1");
    const Order order = approved();
    const User allRecords = staff(QStringLiteral("acc-1")).withViewAllRecords(true);
    const User financialOnly = staff(QStringLiteral("acc-2")).withViewFinancialRecords(true);
    // The right alone is not enough: without a loaded record there is nothing to open.
    EXPECT_FALSE(OrderDetailCapabilities::resolve({}, {}, order, {}, allRecords).canOpenAccounting);
    EXPECT_TRUE(OrderDetailCapabilities::resolve(record, {}, order, {}, allRecords).canOpenAccounting);
    // The right to view financial records does not open accounting from the order; the user with
    // the right to all records and the manager get it with the same record.
    EXPECT_FALSE(OrderDetailCapabilities::resolve(record, {}, order, {}, financialOnly).canOpenAccounting);
    EXPECT_TRUE(OrderDetailCapabilities::resolve(record, {}, order, {}, manager).canOpenAccounting);
    // Not for a pending or a cancelled order, whatever record is loaded.
    EXPECT_FALSE(OrderDetailCapabilities::resolve(record, {}, cancelled(QStringLiteral("approved")), {}, manager).canOpenAccounting);
}

TEST(OrderDetailCapabilitiesTest, PendingRevisionOpensOrBlocksRequests)
{
    const Order order = approved();
    const OrderRevision waitingOffer = revision(OrderRevisionStatus::pendingOffer);
    const OrderRevision waitingCustomer = revision(OrderRevisionStatus::pendingCustomerApproval);
    // The producer may ask for a revision as long as none is waiting. The next line passes the
    // same order and user with one waiting, so only that revision can explain the refusal.
    EXPECT_TRUE(OrderDetailCapabilities::resolve({}, {}, order, {}, producer).canRequestRevision);
    EXPECT_FALSE(OrderDetailCapabilities::resolve({}, {}, order, waitingOffer, producer).canRequestRevision);
    // The seller prices it, the approver answers for the customer, the producer only waits.
    EXPECT_TRUE(OrderDetailCapabilities::resolve({}, {}, order, waitingOffer, seller).canOpenPendingRevision);
    EXPECT_TRUE(OrderDetailCapabilities::resolve({}, {}, order, waitingCustomer, approver).canOpenPendingRevision);
    EXPECT_FALSE(OrderDetailCapabilities::resolve({}, {}, order, waitingOffer, producer).canOpenPendingRevision);
    // The approver's turn comes after pricing: the same user opens the revision once it waits for
    // the customer, but not while it still waits for its offer.
    EXPECT_FALSE(OrderDetailCapabilities::resolve({}, {}, order, waitingOffer, approver).canOpenPendingRevision);
}

TEST(OrderDetailScreensTest, ActionsOfScreensNotThereAreLeftOut)
{
    FinancialRecord record;
    const OrderDetailCapabilities caps =
        OrderDetailCapabilities::resolve(record, offers::Offer(), approved(), revision(OrderRevisionStatus::pendingOffer), manager);
    // Asserted first, because the checks after restrict() prove nothing unless these four were on
    // before it.
    ASSERT_TRUE(caps.canOpenAccounting && caps.canOpenWorkOrder && caps.canOpenPendingRevision && caps.canViewLinkedOffer);
    // A default OrderDetailScreens has no screen set, so restrict() must switch off each action
    // that would open one.
    const OrderDetailCapabilities none = OrderDetailScreens().restrict(caps);
    EXPECT_FALSE(none.canOpenAccounting || none.canOpenWorkOrder || none.canOpenPendingRevision || none.canViewLinkedOffer
                 || none.canManageAccess || none.canRequestRevision);
    // The order's own actions stay.
    EXPECT_TRUE(none.canCancel && none.canSetHold && none.canDelete);

    OrderDetailScreens some;
    // Only the presence of a function counts here; its body is not run. The co_return makes the
    // lambda a coroutine, which its Task return type needs.
    some.openAccounting = [](QWidget *, Order, FinancialRecord) -> QCoro::Task<void> { co_return; };
    const OrderDetailCapabilities restricted = some.restrict(caps);
    EXPECT_TRUE(restricted.canOpenAccounting);
    // Each action depends on its own screen: setting the accounting one does not bring back the
    // work order.
    EXPECT_FALSE(restricted.canOpenWorkOrder);
}

TEST(OrderDetailRevisionHistoryTest, SubtitleNamesTheOfferOrTheNumber)
{
    // The expected text and historySubtitle() both take their language from the settings, so it is
    // fixed first. The settings object is shared by the process, so the choice outlasts this test.
    AppSettings::instance().setLocale(QStringLiteral("en"));
    const QString waiting = LabelTranslation::translate(QStringLiteral("order_revision_status_pendingOffer"));
    // Without an offer number the title is built from the revision number, padded to two digits: 3
    // gives Rev.03 and 12 stays Rev.12. The translated status follows on a second line.
    EXPECT_EQ(OrderDetailRevisionHandler::historySubtitle(revision(OrderRevisionStatus::pendingOffer, 3)),
              QStringLiteral("Rev.03\n") + waiting);
    EXPECT_EQ(OrderDetailRevisionHandler::historySubtitle(revision(OrderRevisionStatus::pendingOffer, 12)),
              QStringLiteral("Rev.12\n") + waiting);
    // Once the revision has an offer number, that replaces the Rev. title, although the revision
    // number is still set.
    EXPECT_EQ(OrderDetailRevisionHandler::historySubtitle(
                  revision(OrderRevisionStatus::approved, 3, QStringLiteral("18CC251F400-R3"))),
              QStringLiteral("18CC251F400-R3\n") + LabelTranslation::translate(QStringLiteral("order_revision_status_approved")));
}

TEST(OrderDetailLoaderTest, PendingRevisionIsTheLastStillWaiting)
{
    // Two revisions wait and the newest is closed. The answer must be number 2, which rules out
    // taking the first one waiting (1) as well as simply taking the last in the list (3).
    const OrderDetailRevisionsLoadResult result = OrderDetailPageLoader::revisionsResult(
        {revision(OrderRevisionStatus::pendingOffer, 1), revision(OrderRevisionStatus::pendingCustomerApproval, 2),
         revision(OrderRevisionStatus::rejected, 3)});
    // Stops the test here if nothing was found, as the next line reads through the optional.
    ASSERT_TRUE(result.pendingRevision);
    EXPECT_EQ(result.pendingRevision->revisionNumber, 2);
    // Choosing the pending one does not filter the history; all three stay in the list.
    EXPECT_EQ(result.revisions.size(), 3);
    EXPECT_FALSE(OrderDetailPageLoader::revisionsResult({revision(OrderRevisionStatus::approved)}).pendingRevision);
}

TEST(OrderDetailLoaderTest, ActorNamesFallBackToADash)
{
    // The first name needs trimming and the second has nothing left after it, so a known user with
    // a blank name ends at the dash just like an unknown id, an empty id or no id.
    const QList<auth::AppUser> users{auth::AppUser(QStringLiteral("u1"), QStringLiteral("  Ayşe  "), QString()),
                                     auth::AppUser(QStringLiteral("u2"), QStringLiteral("   "), QString())};
    EXPECT_EQ(resolveOrderActorDisplayName(QStringLiteral("u1"), users), QStringLiteral("Ayşe"));
    EXPECT_EQ(resolveOrderActorDisplayName(QStringLiteral("u2"), users), QStringLiteral("-"));
    EXPECT_EQ(resolveOrderActorDisplayName(QStringLiteral("u9"), users), QStringLiteral("-"));
    EXPECT_EQ(resolveOrderActorDisplayName(QString(), users), QStringLiteral("-"));
    EXPECT_EQ(resolveOrderActorDisplayName(std::nullopt, users), QStringLiteral("-"));
}

// The request rules of revisions, by right and by state.
TEST(OrderRevisionPolicyTest, WhoMayRequestPriceApproveRejectAndCancel)
{
    const Order order = approved();
    const OrderRevision waitingOffer = revision(OrderRevisionStatus::pendingOffer);
    // The same waiting revision, now requested by the fitter, whose id is the one `assembler` has.
    OrderRevision ownRequest = waitingOffer;
    ownRequest.requestedByUserId = QStringLiteral("fitter-1");
    const OrderRevision waitingCustomer = revision(OrderRevisionStatus::pendingCustomerApproval);

    // Each line has a single obstacle: all stages built, not yet approved, cancelled, a revision
    // already waiting, nobody signed in. The first four use a manager, so the state is what
    // refuses.
    EXPECT_FALSE(OrderRevisionPolicy::canRequestRevision(approved(4, 4), manager));
    EXPECT_FALSE(OrderRevisionPolicy::canRequestRevision(plainOrder(), manager));
    EXPECT_FALSE(OrderRevisionPolicy::canRequestRevision(cancelled(QStringLiteral("approved")), manager));
    EXPECT_FALSE(OrderRevisionPolicy::canRequestRevision(order, manager, waitingCustomer));
    EXPECT_FALSE(OrderRevisionPolicy::canRequestRevision(order, nobody));

    EXPECT_TRUE(OrderRevisionPolicy::canRequestRevision(order, assembler));
    EXPECT_FALSE(OrderRevisionPolicy::canCreateRevisionOffer(waitingOffer, assembler));
    EXPECT_FALSE(OrderRevisionPolicy::canApproveRevision(waitingCustomer, assembler));
    EXPECT_FALSE(OrderRevisionPolicy::canCancelRevision(order, waitingOffer, assembler));
    // The requester may turn down their own request while it waits for an offer, without any right
    // to approve. The revision in the next line is past that point and has no requester set.
    EXPECT_TRUE(OrderRevisionPolicy::canRejectRevision(ownRequest, assembler));
    EXPECT_FALSE(OrderRevisionPolicy::canRejectRevision(waitingCustomer, assembler));

    EXPECT_TRUE(OrderRevisionPolicy::canApproveRevision(waitingCustomer, approver));
    EXPECT_TRUE(OrderRevisionPolicy::canRejectRevision(waitingCustomer, approver));
    // An approver rejects only in the stage where they could also approve; before the offer exists
    // the same call is refused.
    EXPECT_FALSE(OrderRevisionPolicy::canRejectRevision(waitingOffer, approver));

    OrderRevision old = revision(OrderRevisionStatus::approved, 1);
    Order revised = order;
    revised.activeRevisionNumber = 2;
    // An approved revision can be cancelled only while it is the one in force. Revision 1 is
    // refused while the order stands at 2 and allowed once the order's active number is 1; user
    // and revision do not change in between.
    EXPECT_FALSE(OrderRevisionPolicy::canCancelRevision(revised, old, manager));
    revised.activeRevisionNumber = 1;
    EXPECT_TRUE(OrderRevisionPolicy::canCancelRevision(revised, old, manager));
    EXPECT_TRUE(OrderRevisionPolicy::canViewRevisionPricing(seller));
    EXPECT_FALSE(OrderRevisionPolicy::canViewRevisionPricing(approver));
    // The flag decides for an approver: with false the prices are visible, with true they are
    // hidden, in line with the revision pricing refused just above.
    EXPECT_TRUE(OrderRevisionPolicy::canViewConfiguratorPricing(false, approver));
    EXPECT_FALSE(OrderRevisionPolicy::canViewConfiguratorPricing(true, approver));
}

// Who may join a revision request: orders following the same offer now, without a revision
// waiting, that the user may revise; listed by unit whatever order they come in.
TEST(OrderRevisionSiblingEligibilityTest, SameOfferNothingWaitingRevisableByUnit)
{
    // Each unit starts as an approved order with two of four stages done, so it could be revised;
    // the variants below each break one condition.
    const auto unit = [](const QString &id, qint64 index, const QString &offer = QStringLiteral("offer-1")) {
        Order order = approved();
        order.id = id;
        order.sourceOfferId = offer;
        order.sourceOfferUnitIndex = index;
        return order;
    };
    const Order order = unit(QStringLiteral("order-1"), 2);
    // Still has offer-1 as its source, but follows offer-1-R1 now. The active offer must win over
    // the source, or this order would show up among the siblings of offer-1.
    Order revisedAway = unit(QStringLiteral("revised"), 5);
    revisedAway.activeSourceOfferId = QStringLiteral("offer-1-R1");
    Order pendingApproval = unit(QStringLiteral("unapproved"), 6);
    pendingApproval.status = OrderStatus::pendingApproval;
    Order built = unit(QStringLiteral("built"), 7);
    // Emptied first because approved() has already completed two stages; the loop then enters each
    // of the four exactly once.
    built.completedProductionStages = {};
    for (const QString &stage : built.productionStageSnapshot)
        built.completedProductionStages << entry(stage);
    // Unsorted on purpose, with the order itself among them. Starting from `order`, the list loses
    // itself, the one following a revision offer, the one waiting, the one of offer-2, the
    // unapproved and the fully built one. What remains is u4, u3 and u1, expected by unit index as
    // u1, u3, u4.
    const QList<Order> candidates{unit(QStringLiteral("u4"), 4), order, unit(QStringLiteral("u3"), 3), revisedAway,
                                  unit(QStringLiteral("waiting"), 8), unit(QStringLiteral("other"), 1, QStringLiteral("offer-2")),
                                  pendingApproval, built, unit(QStringLiteral("u1"), 1)};
    // Passed as ids of orders with a revision waiting; the candidate itself does not show it.
    const QSet<QString> waiting{QStringLiteral("waiting")};
    const auto ids = [](const QList<Order> &orders) {
        QStringList out;
        for (const Order &o : orders)
            out << o.id;
        return out;
    };

    // The two who may request get the same list. Seller, approver and nobody get an empty one from
    // the same candidates, so the user's right is checked as well as the candidates.
    const struct {
        const char *name;
        Order order;
        User user;
        QStringList expected;
    } cases[] = {
        {"producer, first offer", order, producer, {"u1", "u3", "u4"}},
        {"assembler, first offer", order, assembler, {"u1", "u3", "u4"}},
        {"seller may not request", order, seller, {}},
        {"approver may not request", order, approver, {}},
        {"nobody signed in", order, nobody, {}},
        // An order that follows its approved revision offer has the orders of that offer only.
        {"revised order", revisedAway, manager, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ids(OrderRevisionSiblingEligibility::eligibleSiblings(c.order, waiting, candidates, c.user)), c.expected)
            << c.name;

    // Two orders that both follow the revision offer are each other's siblings again.
    Order alsoRevised = unit(QStringLiteral("also"), 9);
    alsoRevised.activeSourceOfferId = QStringLiteral("offer-1-R1");
    // `order` is offered as a candidate but still follows offer-1, so only the other revised order
    // comes back.
    EXPECT_EQ(ids(OrderRevisionSiblingEligibility::eligibleSiblings(revisedAway, {}, {alsoRevised, order}, manager)),
              QStringList{QStringLiteral("also")});
}
