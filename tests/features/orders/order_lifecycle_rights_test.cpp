/*
 * Checks which user may run which operation on an order, and what each operation writes. Small
 * builders set up an order's state by writing its fields directly, and they nest, so a held order
 * with three stages done is one expression. A table pairs such states with a user and an
 * operation. One dispatcher runs the operation, and an empty optional counts as a refusal. The
 * later tests look inside the returned order, where dereferencing assumes the user has the right
 * and the state permits the operation.
 */
#include "tests/features/orders/order_fixtures.h"

#include "features/orders/detail/order_detail_lifecycle_ops.h"
#include "features/orders/detail/order_detail_workflow_ops.h"
#include "features/orders/domain/rules/order_assembly_occupancy.h"
#include "features/orders/domain/rules/assembly_plan_date_codec.h"
#include "features/orders/domain/rules/order_production_stage_resolver.h"

#include <gtest/gtest.h>

#include <functional>

using namespace orderfixtures;

namespace {

// The order of this list matters: the table's counts point into it. With 6 done the next stage is
// index 6, "Montaj"; with 7 done it is index 7, "Sevkiyat", which the producer may not complete
// but the deliverer may.
const QStringList kStages = {QStringLiteral("Sac Kesim"), QStringLiteral("Büküm"), QStringLiteral("Kaynak"), QStringLiteral("Kumlama"),
                             QStringLiteral("Boya"), QStringLiteral("Su Testi"), QStringLiteral("Montaj"), QStringLiteral("Sevkiyat")};

// Starts a user without any right set here, so each constant below shows in its own chain what it
// may do. The name differs from the id, so a test can tell which of the two was stored.
auth::AppUser person(const QString &id) { return auth::AppUser(id, QStringLiteral("Name ") + id, QString()); }
const auth::AppUser kManager = person(QStringLiteral("manager")).withIsManager(true);
const auth::AppUser kRoot = person(QStringLiteral("root")).withIsRoot(true);
const auth::AppUser kApprover = person(QStringLiteral("approver")).withApproveOrders(true);
// The approver who created the orders below.
const auth::AppUser kApprovingCreator = person(QStringLiteral("creator-1")).withApproveOrders(true);
const auth::AppUser kProducer = person(QStringLiteral("producer")).withEnterProductionStages(true);
const auth::AppUser kDeliverer = person(QStringLiteral("deliverer")).withEnterAssemblyAndDelivery(true);
const auth::AppUser kStaff = person(QStringLiteral("staff")).withCreateOrders(true).withViewAllRecords(true);

// Carries no work-order number, which is why the table expects a hold on it to be refused even for
// a manager.
Order pending() { return plainOrder(); }

// Approved with work-order number 3000 and `done` of the eight stages completed.
Order approvedWith(int done)
{
    // `done` must lie between 0 and 8, because the loop reads kStages by index. Each finished
    // stage is signed by "producer", and the revert rows depend on that: the producer may take
    // back the last stage, while another user with the same right may not.
    Order order = plainOrder();
    order.status = OrderStatus::approved;
    order.workOrderNumber = 3000;
    order.approvedAt = at(1);
    order.productionStageSnapshot = kStages;
    for (int i = 0; i < done; ++i)
        order.completedProductionStages.append(entry(kStages.at(i), QStringLiteral("producer")));
    return order;
}

// Takes its own copy and returns it, so builders can be nested. The hold is written field by field
// instead of through the hold operation, so the rows for release do not depend on the operation
// tested beside it.
Order held(Order order)
{
    order.isOnHold = true;
    order.holdReason = OrderHoldReason::paymentNotMade;
    order.holdSetAt = at(2);
    order.holdSetByUserId = QStringLiteral("manager");
    return order;
}

Order cancelledFrom(Order order)
{
    // The old status has to be stored before the next line overwrites it; the other way round the
    // order would remember "cancelled" as the status to go back to.
    order.statusBeforeCancel = OrderStatusStorage::storageValue(order.status);
    order.status = OrderStatus::cancelled;
    order.cancelledAt = at(3);
    order.cancelledByUserId = QStringLiteral("manager");
    return order;
}

// Sets just the planned day and the time it was assigned, enough for the rows that clear a date or
// try to move one on a completed order.
Order dated(Order order)
{
    order.plannedAssemblyDate = AssemblyPlanDateCodec::storageUtcFromDateKey(QStringLiteral("2024-05-06"));
    order.plannedAssemblyDateAssignedAt = at(4);
    return order;
}

// The order of the names must match the array in opName, which is indexed by the enum's value. A
// new operation also needs a case in apply, or it falls through to the empty result and reads as
// refused.
enum class Op { approve, reject, cancel, reactivate, hold, release, setDate, clearDate, complete, revert };

const char *opName(Op op)
{
    static const char *names[] = {"approve", "reject", "cancel", "reactivate", "hold", "release", "setDate", "clearDate", "complete", "revert"};
    return names[int(op)];
}

// Runs one operation with arguments that are valid in themselves, so a refusal comes from the
// user's rights or the order's state. The acting user's own id is passed along as the one who did
// it.
std::optional<Order> apply(Op op, const Order &order, const auth::AppUser &user)
{
    using L = OrderDetailLifecycleOps;
    using W = OrderDetailWorkflowOps;
    const QString owner = user.id();
    switch (op) {
    case Op::approve:
        // A pending order has no number yet and gets 3000; an approved one keeps its own, so the
        // attempt to approve it twice is refused for its state.
        return W::approved(order, user, owner, order.workOrderNumber.value_or(3000), at(9), kStages);
    case Op::reject:
        // The reason must hold some text, because a blank one is refused whoever asks.
        return W::rejected(order, user, owner, QStringLiteral(" Price too high "), at(9));
    case Op::cancel:
        return L::cancelled(order, user, owner, at(9));
    case Op::reactivate:
        return L::reactivated(order, user, owner, at(9));
    case Op::hold:
        // No note is given, which this hold reason allows. With OrderHoldReason::other a blank
        // note would be refused and would hide the answer about rights.
        return L::held(order, user, owner, std::nullopt, OrderHoldReason::paymentNotMade, at(9));
    case Op::release:
        return L::released(order, user);
    case Op::setDate:
        return L::dated(order, user, owner, AssemblyPlanDateCodec::storageUtcFromDateKey(QStringLiteral("2024-05-20")), at(9));
    case Op::clearDate:
        return L::undated(order, user);
    case Op::complete:
        return W::stageCompleted(order, user, owner, QStringLiteral(" done "), at(9));
    case Op::revert:
        return W::stageReverted(order, user);
    }
    return std::nullopt;
}

// The order is a function, so each row builds its own when its turn comes. The state text only
// labels a failure and has no part in the check.
struct Case {
    const char *state;
    std::function<Order()> order;
    auth::AppUser user;
    Op op;
    bool allowed;
};

} // namespace

// Who may run which operation in which state, the same rule whichever side asks: the detail
// screen's operations and the back end's rules both run these builders.
TEST(OrderLifecycleRightsTest, EveryOperationByRightsAndState)
{
    // Rows often differ from a neighbour in one thing, so a failure points at the rule that moved.
    // With 7 of 8 done, for example, the producer and the approver are refused the last stage
    // while the deliverer and the manager may complete it. An approver may not decide on an order
    // of their own, but a manager may approve one.
    const std::vector<Case> cases = {
        {"pending", pending, kApprover, Op::approve, true},
        {"pending", pending, kApprovingCreator, Op::approve, false},
        {"pending", pending, kApprovingCreator, Op::reject, false},
        {"pending, created by the manager", [] { Order o = pending(); o.createdByUserId = QStringLiteral("manager"); return o; }, kManager, Op::approve, true},
        {"pending", pending, kRoot, Op::reject, true},
        {"pending", pending, kStaff, Op::approve, false},
        {"approved", [] { return approvedWith(0); }, kManager, Op::approve, false},
        {"pending", pending, kManager, Op::cancel, true},
        {"approved", [] { return approvedWith(3); }, kApprover, Op::cancel, false},
        {"approved", [] { return approvedWith(3); }, kStaff, Op::cancel, false},
        {"on hold", [] { return held(approvedWith(3)); }, kRoot, Op::cancel, true},
        {"fully completed", [] { return approvedWith(8); }, kManager, Op::cancel, false},
        {"cancelled", [] { return cancelledFrom(approvedWith(0)); }, kManager, Op::reactivate, true},
        {"cancelled", [] { return cancelledFrom(approvedWith(0)); }, kApprover, Op::reactivate, false},
        {"approved", [] { return approvedWith(0); }, kManager, Op::reactivate, false},
        {"approved", [] { return approvedWith(2); }, kApprover, Op::hold, true},
        {"approved", [] { return approvedWith(2); }, kProducer, Op::hold, false},
        {"pending, no work-order number", pending, kManager, Op::hold, false},
        {"on hold", [] { return held(approvedWith(2)); }, kManager, Op::hold, false},
        {"on hold", [] { return held(approvedWith(2)); }, kApprover, Op::release, true},
        {"on hold, fully completed", [] { return held(approvedWith(8)); }, kManager, Op::release, false},
        {"approved", [] { return approvedWith(2); }, kManager, Op::release, false},
        {"approved", [] { return approvedWith(2); }, kApprover, Op::setDate, true},
        {"approved", [] { return approvedWith(2); }, kDeliverer, Op::setDate, false},
        {"pending", pending, kManager, Op::setDate, false},
        {"fully completed", [] { return dated(approvedWith(8)); }, kManager, Op::setDate, false},
        {"dated", [] { return dated(approvedWith(2)); }, kApprover, Op::clearDate, true},
        {"not dated", [] { return approvedWith(2); }, kManager, Op::clearDate, false},
        {"6 of 8 done", [] { return approvedWith(6); }, kProducer, Op::complete, true},
        {"7 of 8 done", [] { return approvedWith(7); }, kProducer, Op::complete, false},
        {"7 of 8 done", [] { return approvedWith(7); }, kDeliverer, Op::complete, true},
        {"7 of 8 done", [] { return approvedWith(7); }, kApprover, Op::complete, false},
        {"7 of 8 done", [] { return approvedWith(7); }, kManager, Op::complete, true},
        {"on hold", [] { return held(approvedWith(2)); }, kManager, Op::complete, false},
        {"fully completed", [] { return approvedWith(8); }, kRoot, Op::complete, false},
        {"pending", pending, kManager, Op::complete, false},
        {"3 done by the producer", [] { return approvedWith(3); }, kProducer, Op::revert, true},
        {"3 done by the producer", [] { return approvedWith(3); }, person(QStringLiteral("other")).withEnterProductionStages(true), Op::revert, false},
        {"3 done", [] { return approvedWith(3); }, kApprover, Op::revert, true},
        {"on hold", [] { return held(approvedWith(3)); }, kManager, Op::revert, false},
        {"none done", [] { return approvedWith(0); }, kManager, Op::revert, false},
        {"fully completed", [] { return approvedWith(8); }, kManager, Op::revert, true},
    };
    for (const Case &c : cases) {
        // Only whether a result came back is compared here; what it contains is left to the next
        // test.
        const bool allowed = apply(c.op, c.order(), c.user).has_value();
        EXPECT_EQ(allowed, c.allowed) << opName(c.op) << " on " << c.state << " by " << c.user.id().toStdString();
    }
}

TEST(OrderLifecycleRightsTest, EachOperationWritesOnlyItsOwnFields)
{
    // Six stages are done, so completing one must add "Montaj" as the seventh entry, with the note
    // trimmed from " ok " to "ok" and the producer's name stored beside it.
    const Order order = approvedWith(6);
    const Order completed = *OrderDetailWorkflowOps::stageCompleted(order, kProducer, QStringLiteral("producer"), QStringLiteral(" ok "), at(9));
    const OrderProductionStageEntry last = *OrderProductionStageResolver::lastCompletedEntry(completed);
    EXPECT_EQ(last.stageLabel, QStringLiteral("Montaj"));
    EXPECT_EQ(last.completionNotes, QStringLiteral("ok"));
    EXPECT_EQ(last.enteredByUserName, kProducer.name());
    EXPECT_EQ(completed.completedProductionStages.size(), 7);

    // A rejected order ends as cancelled, with its earlier status kept as "pendingApproval". That
    // stored value is what lets the reactivation below lead back to pending.
    const Order rejected = *OrderDetailWorkflowOps::rejected(pending(), kApprover, QStringLiteral("approver"), QStringLiteral("  too dear "), at(9));
    EXPECT_EQ(rejected.status, OrderStatus::cancelled);
    EXPECT_EQ(rejected.statusBeforeCancel, QStringLiteral("pendingApproval"));
    EXPECT_EQ(rejected.cancellationReason, QStringLiteral("too dear"));
    // The approver has the right and the order is pending, so the blank reason alone causes this
    // refusal.
    EXPECT_FALSE(OrderDetailWorkflowOps::rejected(pending(), kApprover, QStringLiteral("approver"), QStringLiteral("   "), at(9)));

    // Continues with the rejected order above. Going back must also empty the cancellation fields,
    // or the order would be pending and still carry a reason and a time of cancelling.
    const Order reactivated = *OrderDetailLifecycleOps::reactivated(rejected, kManager, QStringLiteral("manager"), at(10));
    EXPECT_EQ(reactivated.status, OrderStatus::pendingApproval);
    EXPECT_FALSE(reactivated.cancellationReason || reactivated.cancelledAt || reactivated.statusBeforeCancel);
    EXPECT_EQ(reactivated.reactivatedByUserId, QStringLiteral("manager"));

    // A manager may hold this order, so the refusal comes from the note: spaces do not count as
    // text when the reason is `other`.
    EXPECT_FALSE(OrderDetailLifecycleOps::held(approvedWith(1), kManager, QStringLiteral("m"), QStringLiteral("  "), OrderHoldReason::other, at(9)));
}

// An assembly of 6 to 8 May moved to the 20th keeps its three days: 20 to 22 May. An order with no
// day gets the chosen day alone.
TEST(OrderLifecycleRightsTest, ANewAssemblyDateMovesEveryDayAsABlock)
{
    Order order = approvedWith(2);
    order = OrderAssemblyOccupancy::applyDateKeys(order, {QStringLiteral("2024-05-06"), QStringLiteral("2024-05-07"), QStringLiteral("2024-05-08")},
                                                  at(1), QStringLiteral("manager"));
    // The time of 15:30 shows that a moment within the day leads to the plain day key, 2024-05-20.
    const cloud::Timestamp twentieth = cloud::Timestamp::fromDateTime(QDateTime(QDate(2024, 5, 20), QTime(15, 30), Qt::UTC));
    const Order moved = *OrderDetailLifecycleOps::dated(order, kApprover, QStringLiteral("approver"), twentieth, at(9));
    EXPECT_EQ(OrderAssemblyOccupancy::dateKeys(moved),
              (QStringList{QStringLiteral("2024-05-20"), QStringLiteral("2024-05-21"), QStringLiteral("2024-05-22")}));
    // The days were first assigned by the manager; moving them records the approver instead, and
    // the sort time becomes the time of the move.
    EXPECT_EQ(moved.plannedAssemblyDateAssignedByUserId, QStringLiteral("approver"));
    EXPECT_EQ(moved.assemblyPlanSortAt, at(9));

    const Order first = *OrderDetailLifecycleOps::dated(approvedWith(2), kApprover, QStringLiteral("approver"), twentieth, at(9));
    EXPECT_EQ(OrderAssemblyOccupancy::dateKeys(first), QStringList{QStringLiteral("2024-05-20")});
}

// Both orders come from the same fixture and share a unit until the index is changed. The
// cancelled order is itself in the list and must not count as the holder of its own unit.
TEST(OrderLifecycleRightsTest, ReactivationNeedsTheUnitFree)
{
    Order cancelled = cancelledFrom(approvedWith(0));
    Order other = plainOrder(QStringLiteral("order-2"));
    EXPECT_TRUE(OrderDetailLifecycleOps::unitHeldElsewhere(cancelled, {cancelled, other}));
    other.sourceOfferUnitIndex = 2;
    EXPECT_FALSE(OrderDetailLifecycleOps::unitHeldElsewhere(cancelled, {cancelled, other}));
    other.sourceOfferUnitIndex = 1;
    // A cancelled order holds no unit, so one on index 1 does not block the reactivation.
    other.status = OrderStatus::cancelled;
    EXPECT_FALSE(OrderDetailLifecycleOps::unitHeldElsewhere(cancelled, {cancelled, other}));
}
