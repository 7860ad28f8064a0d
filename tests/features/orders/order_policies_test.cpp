/*
 * Checks the order permission rules as tables, where a row names a rule, an order in a given
 * state, a user and the answer that is due. Small builders start from the plain fixture order and
 * change one aspect at a time, such as a hold or a planned date, while the users differ by id and
 * by at most one added right. The rules are wrapped in one function type, so a single loop can run
 * them. Two further tests cover the rights that need no order, and the filter that picks the
 * orders a viewer may see.
 */
#include "features/orders/domain/rules/financial_record_visibility_policy.h"
#include "features/orders/documents/order_accounting_pdf_policy.h"
#include "features/orders/domain/rules/order_approval_policy.h"
#include "features/orders/domain/rules/order_cancel_policy.h"
#include "features/orders/domain/rules/order_hold_policy.h"
#include "features/orders/domain/rules/order_logistics_policy.h"
#include "features/orders/domain/rules/order_production_stage_policy.h"
#include "features/orders/domain/rules/order_record_access_policy.h"
#include "features/orders/domain/rules/order_visibility.h"
#include "features/orders/documents/order_workshop_pdf_policy.h"
#include "tests/features/orders/order_fixtures.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <functional>

using namespace orderfixtures;

namespace {

using User = std::optional<auth::AppUser>;
using Policy = std::function<bool(const Order &, const User &)>;

// The user starts without any added right, and the with... calls below switch one on. The id
// carries weight as well: creator-1 and worker-1 stand for the order's creator and for the worker
// who finished its stages.
auth::AppUser staff(const QString &id = QStringLiteral("staff-1"))
{
    return auth::AppUser(id, QStringLiteral("Staff"), id + QStringLiteral("@example.com"));
}

// An empty optional means no user at all, which is a different case from plain, a user who exists
// but holds no added right.
const User nobody;
const User plain = staff();
const User root = staff(QStringLiteral("root-1")).withIsRoot(true);
const User manager = staff(QStringLiteral("manager-1")).withIsManager(true);
// Shares its id with approverCreator below. Having created the order leaves a manager free to
// approve it but takes that from an approver, so the two rows expect true and false.
const User managerCreator = staff(QStringLiteral("creator-1")).withIsManager(true);
const User approver = staff(QStringLiteral("approver-1")).withApproveOrders(true);
const User approverCreator = staff(QStringLiteral("creator-1")).withApproveOrders(true);
// worker-1 and worker-2 hold the same right, so the id alone decides that the first may take back
// a finished stage and the second may not.
const User producer = staff(QStringLiteral("worker-1")).withEnterProductionStages(true);
const User otherProducer = staff(QStringLiteral("worker-2")).withEnterProductionStages(true);
const User assembler = staff(QStringLiteral("fitter-1")).withEnterAssemblyAndDelivery(true);
const User allViewer = staff(QStringLiteral("viewer-1")).withViewAllRecords(true);
// This right opens nothing by itself: the tables expect false for this user from the per-order
// record rule, the accounting PDF and the remote read.
const User financeOnly = staff(QStringLiteral("finance-1")).withViewFinancialRecords(true);
const User quoter = staff(QStringLiteral("sales-1")).withCreateQuotes(true);
const User orderMaker = staff(QStringLiteral("sales-2")).withCreateOrders(true);

// The order of the labels matters. With seven stages done the next one is Sevkiyat, the last,
// which the assembler may complete and the producer may not; with six done it is Montaj, and the
// two answers swap.
const QStringList kEightStages = {QStringLiteral("Sac Kesim"), QStringLiteral("Büküm"), QStringLiteral("Kaynak"),
                                  QStringLiteral("Kumlama"),   QStringLiteral("Boya"),  QStringLiteral("Su Testi"),
                                  QStringLiteral("Montaj"),    QStringLiteral("Sevkiyat")};

// The table uses this as an order that waits for approval and has no work-order number: it can be
// approved, but not put on hold or given an assembly date.
Order pending()
{
    return plainOrder();
}

// Approved with its work-order number and `done` of the eight stages completed by worker-1.
Order approved(qsizetype done = 0)
{
    Order order = plainOrder();
    order.status = OrderStatus::approved;
    order.workOrderNumber = 3000;
    order.productionStageSnapshot = kEightStages;
    // done may run from 0 to 8. A larger value would take at() past the end of the list, which Qt
    // asserts on in debug builds.
    for (qsizetype i = 0; i < done; ++i)
        order.completedProductionStages << entry(kEightStages.at(i));
    return order;
}

Order cancelled()
{
    // Keeps the work-order number and the two finished stages, so a rule that refuses this order
    // does so because it was cancelled and not for want of progress.
    Order order = approved(2);
    order.status = OrderStatus::cancelled;
    order.statusBeforeCancel = QStringLiteral("approved");
    return order;
}

// Takes the order by value, so the caller's order stays as it was. The argument lets a row hold a
// finished order: held(approved(8)) shows that clearing a hold is refused once all eight stages
// are done.
Order held(Order order = approved(2))
{
    order.isOnHold = true;
    order.holdReason = OrderHoldReason::paymentNotMade;
    return order;
}

// Setting the date is enough to show the assembly section to a user with no added right, while on
// the same order without a date even a producer is refused it.
Order planned(Order order = approved(2))
{
    order.plannedAssemblyDate = at();
    return order;
}

// Leaves the rest of the order in place, so the missing number is the one thing that the financial
// record row tests.
Order withoutWorkOrder(Order order)
{
    order.workOrderNumber.reset();
    return order;
}

// The name is what a failing row prints; the loop has no other way to tell which row it was.
struct Case {
    const char *name;
    Policy policy;
    Order order;
    User user;
    bool expected;
};

// The rules are static functions that take an order and an optional user, which lets one
// std::function type hold them. Overloading one of them would need a cast here, because the
// compiler could not choose which address to take.
const Policy approve = &OrderApprovalPolicy::canApproveOrder;
const Policy cancel = &OrderCancelPolicy::canCancelOrder;
const Policy reactivate = &OrderCancelPolicy::canReactivateOrder;
// Managing a hold depends on the user's right and on the order still being open. Setting one also
// needs a work-order number and no hold in place, and clearing one needs a hold to clear, so an
// approver on approved(2) passes the first rule and fails the third.
const Policy manageHold = &OrderHoldPolicy::canManageHold;
const Policy setHold = &OrderHoldPolicy::canSetHoldOnDetail;
const Policy clearHold = &OrderHoldPolicy::canClearHold;
const Policy setDate = &OrderLogisticsPolicy::canSetAssemblyDate;
const Policy clearDate = &OrderLogisticsPolicy::canClearAssemblyDate;
const Policy showAssembly = &OrderLogisticsPolicy::shouldShowAssemblySection;
const Policy completeStage = &OrderProductionStagePolicy::canCompleteNextStage;
const Policy revertStage = &OrderProductionStagePolicy::canRevertLastStage;
const Policy seeRecord = &FinancialRecordVisibilityPolicy::canViewFinancialRecordForOrder;
const Policy accountingPdf = &OrderAccountingPdfPolicy::canGenerateAccountingPdf;
const Policy workshopPdf = &OrderWorkshopPdfPolicy::canGenerateWorkshopPdf;

TEST(OrderPoliciesTest, EachRuleByRightAndState)
{
    // Neighbouring rows often differ in one condition, so a changed answer points at its cause.
    // The row without stages hands copyWith() an empty list that has to replace the eight labels:
    // nothing is then left to complete, although nothing was done.
    const Case cases[] = {
        {"approve: nobody", approve, pending(), nobody, false},
        {"approve: manager", approve, pending(), manager, true},
        {"approve: manager who created it", approve, pending(), managerCreator, true},
        {"approve: root", approve, pending(), root, true},
        {"approve: approver", approve, pending(), approver, true},
        {"approve: approver who created it", approve, pending(), approverCreator, false},
        {"approve: producer", approve, pending(), producer, false},
        {"approve: already approved", approve, approved(), manager, false},
        {"approve: cancelled", approve, cancelled(), manager, false},

        {"cancel: manager, approved", cancel, approved(3), manager, true},
        {"cancel: manager, on hold", cancel, held(), manager, true},
        {"cancel: approver", cancel, approved(3), approver, false},
        {"cancel: manager, fully completed", cancel, approved(8), manager, false},
        {"cancel: manager, already cancelled", cancel, cancelled(), manager, false},
        {"cancel: nobody", cancel, pending(), nobody, false},
        {"reactivate: root, cancelled", reactivate, cancelled(), root, true},
        {"reactivate: approver, cancelled", reactivate, cancelled(), approver, false},
        {"reactivate: manager, approved", reactivate, approved(), manager, false},

        {"manage hold: approver", manageHold, approved(2), approver, true},
        {"manage hold: producer", manageHold, approved(2), producer, false},
        {"manage hold: fully completed", manageHold, approved(8), manager, false},
        {"manage hold: cancelled", manageHold, cancelled(), manager, false},
        {"set hold: with work order", setHold, approved(2), manager, true},
        {"set hold: without work order", setHold, pending(), manager, false},
        {"set hold: already held", setHold, held(), manager, false},
        {"clear hold: held", clearHold, held(), approver, true},
        {"clear hold: not held", clearHold, approved(2), approver, false},
        {"clear hold: held but finished", clearHold, held(approved(8)), manager, false},

        {"set date: approver, approved", setDate, approved(2), approver, true},
        {"set date: pending", setDate, pending(), manager, false},
        {"set date: fully completed", setDate, approved(8), manager, false},
        {"set date: assembler", setDate, approved(2), assembler, false},
        {"clear date: planned", clearDate, planned(), manager, true},
        {"clear date: unplanned", clearDate, approved(2), manager, false},
        {"clear date: planned and finished", clearDate, planned(approved(8)), manager, false},
        {"assembly section: planner", showAssembly, approved(2), manager, true},
        {"assembly section: planned, any viewer", showAssembly, planned(), plain, true},
        {"assembly section: unplanned, producer", showAssembly, approved(2), producer, false},

        {"complete: producer, middle stage", completeStage, approved(6), producer, true},
        {"complete: producer, last stage", completeStage, approved(7), producer, false},
        {"complete: assembler, last stage", completeStage, approved(7), assembler, true},
        {"complete: assembler, middle stage", completeStage, approved(6), assembler, false},
        {"complete: manager, last stage", completeStage, approved(7), manager, true},
        {"complete: manager, on hold", completeStage, held(), manager, false},
        {"complete: nothing left", completeStage, approved(8), manager, false},
        {"complete: pending", completeStage, pending(), manager, false},
        {"complete: no stages at approval", completeStage, approved(0).copyWith({.productionStageSnapshot = QStringList()}),
         manager, false},
        {"revert: the stage's own worker", revertStage, approved(3), producer, true},
        {"revert: another worker", revertStage, approved(3), otherProducer, false},
        {"revert: approver", revertStage, approved(3), approver, true},
        {"revert: nothing done", revertStage, approved(0), manager, false},
        {"revert: on hold", revertStage, held(), manager, false},
        {"revert: cancelled", revertStage, cancelled(), manager, false},

        {"record: all-records viewer", seeRecord, approved(2), allViewer, true},
        {"record: financial right alone", seeRecord, approved(2), financeOnly, false},
        {"record: manager, no work order", seeRecord, withoutWorkOrder(approved(2)), manager, false},
        {"record: manager, cancelled", seeRecord, cancelled(), manager, false},
        {"accounting PDF: manager", accountingPdf, approved(2), manager, true},
        {"accounting PDF: financial right alone", accountingPdf, approved(2), financeOnly, false},
        {"workshop PDF: producer", workshopPdf, approved(2), producer, true},
        {"workshop PDF: unrelated sales user", workshopPdf, approved(2), quoter, false},
        {"workshop PDF: pending", workshopPdf, pending(), manager, false},
    };
    // EXPECT_EQ does not stop the test, so one run reports the names of all failing rows.
    for (const Case &c : cases)
        EXPECT_EQ(c.policy(c.order, c.user), c.expected) << c.name;
}

// Records are read from the back end by these rights; only the back end writes them.
TEST(OrderPoliciesTest, FinancialRecordsAreReadFromTheBackEndByRight)
{
    struct Row {
        const char *name;
        User user;
        bool reads;
    };
    // Reading records in general is wider than using one order's papers: the quoter passes here,
    // yet the table above refuses the same user the workshop PDF.
    const Row rows[] = {
        {"nobody", nobody, false},   {"plain", plain, false},         {"root", root, true},
        {"manager", manager, true},  {"all-records viewer", allViewer, true}, {"financial right alone", financeOnly, false},
        {"approver", approver, true}, {"quoter", quoter, true},        {"order maker", orderMaker, true},
        {"producer", producer, true}, {"assembler", assembler, true},
    };
    for (const Row &row : rows)
        EXPECT_EQ(FinancialRecordVisibilityPolicy::canReadFinancialRecordsFromRemote(row.user), row.reads) << row.name;
}

TEST(OrderPoliciesTest, VisibilityFollowsTheRightsAndTheAccessList)
{
    // The user is a plain AppUser here, so the rows dereference the optional constants. That is
    // valid because the ones listed hold a value; nobody is empty and must stay out of this table.
    struct Row {
        const char *name;
        auth::AppUser user;
        bool seesAll;
        bool creates;
    };
    // Seeing all orders and creating them are separate rights: the order maker creates without
    // seeing all, the assembler sees all without creating, and the manager does both.
    const Row rows[] = {
        {"assembler", *assembler, true, false},   {"producer", *producer, true, false},
        {"approver", *approver, true, false},     {"all-records viewer", *allViewer, true, false},
        {"financial right alone", *financeOnly, false, false}, {"quoter", *quoter, false, false},
        {"order maker", *orderMaker, false, true}, {"manager", *manager, true, true},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(OrderVisibility::canViewAllOrders(row.user), row.seesAll) << row.name;
        EXPECT_EQ(OrderVisibility::canCreateOrder(row.user), row.creates) << row.name;
    }

    // The three orders give the filter its three cases: listed for the viewer, created by the
    // viewer, and neither. The last one relies on the fixture not naming sales-2 as creator or on
    // its access list.
    Order shared = plainOrder(QStringLiteral("shared"));
    shared.visibleToUserIds = {orderMaker->id()};
    Order own = plainOrder(QStringLiteral("own"));
    own.createdByUserId = orderMaker->id();
    const Order foreign = plainOrder(QStringLiteral("foreign"));
    const QList<Order> orders = {shared, foreign, own};

    QStringList visible;
    for (const Order &order : OrderVisibility::filterForViewer(orders, *orderMaker))
        visible << order.id;
    // The result keeps the order of the input, shared before own, with foreign dropped from
    // between them.
    EXPECT_EQ(visible, (QStringList{QStringLiteral("shared"), QStringLiteral("own")}));
    // The assembler sees all orders by right, so the access list and the creator play no part and
    // the three orders stay.
    EXPECT_EQ(OrderVisibility::filterForViewer(orders, *assembler).size(), 3);
    // Creating an order lets the user decide who else may see it. Being on its access list lets
    // the user see it and no more, which is why shared is refused below.
    EXPECT_TRUE(OrderRecordAccessPolicy::canManageOrderAccess(own, *orderMaker));
    EXPECT_FALSE(OrderRecordAccessPolicy::canManageOrderAccess(shared, *orderMaker));
}

} // namespace
