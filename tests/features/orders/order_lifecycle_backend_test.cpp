/*
 * Runs the order operations against a real back end, with several signed-in clients, to check what
 * holds when they act at once or write documents directly. A test seeds documents through
 * operatorStore(), signs members in with their rights, builds controllers from the stored order,
 * runs operations through them and then reads the stored result back. bothOf and outcomeOf turn
 * the coroutine results into Outcome values, so a race can be judged whichever side wins. Seeding
 * must come before controllerOf, since a controller starts from the order as stored at that
 * moment. The suite runs once for each back-end mode named at the end.
 */
#include "tests/cloud/backend_testbed.h"
#include "tests/features/orders/order_fixtures.h"

#include "cloud/documents/document_snapshot.h"
#include "cloud/documents/field_value.h"
#include "cloud/documents/query_snapshot.h"
#include "cloud/documents/set_options.h"
#include "cloud/documents/transaction.h"
#include "cloud/documents/write_batch.h"
#include "core/models/organization_settings.h"
#include "features/orders/domain/financial_record.h"
#include "features/orders/domain/rules/financial_record_builder.h"
#include "features/offers/domain/offer.h"
#include "features/orders/detail/order_detail_controller.h"
#include "features/orders/backend/order_access_functions.h"
#include "features/orders/backend/order_triggers.h"
#include "features/orders/domain/order_json.h"
#include "features/orders/domain/orders_errors.h"
#include "features/orders/detail/order_detail_lifecycle_ops.h"
#include "features/orders/detail/order_detail_workflow_ops.h"

#include <QSet>

#include <variant>

using namespace backendtest;
using namespace orderfixtures;

namespace {

const QString kCompany = QStringLiteral("firmA");
// Repeats the company id of kCompany and the product id that environmentOf and the trigger event
// use. The three must agree, or the operations would work under another path than the one the
// tests seed and read.
const QString kRoot = QStringLiteral("companies/firmA/modular_tank/root");
// The sequence counts: approvedOrder marks stages done from the front, and the notification test
// expects the first one to be completed first.
const QStringList kStages = {QStringLiteral("Sac Kesim"), QStringLiteral("Büküm"), QStringLiteral("Kaynak"), QStringLiteral("Sevkiyat")};

QString orderPath(const QString &id) { return kRoot + QStringLiteral("/orders/") + id; }

// The outcome of one operation: the order it stored, none when it did not run, or its failure.
using Outcome = std::variant<std::optional<Order>, std::exception_ptr>;

// Both tasks are under way before either is awaited (QCoro starts a task at once).
std::pair<Outcome, Outcome> bothOf(QCoro::Task<std::optional<Order>> first, QCoro::Task<std::optional<Order>> second)
{
    // Both tasks write into this pair by reference, so it must not go away before the two waits
    // below are over.
    std::pair<Outcome, Outcome> outcomes;
    // The task is taken by value, so it lives in the coroutine's own frame. The lambda captures
    // nothing and therefore leaves nothing behind that could dangle.
    const auto settle = [](QCoro::Task<std::optional<Order>> task, Outcome &out) -> QCoro::Task<void> {
        try {
            out = co_await std::move(task);
        } catch (...) {
            // Keeping the exception as a value lets the other task be awaited to its end, where a
            // throw would leave this function with that task still writing into outcomes.
            out = std::current_exception();
        }
    };
    // Both settle calls come before the first wait. With a wait between them the operations would
    // run one after the other, and the race tests would test no race.
    QCoro::Task<void> a = settle(std::move(first), outcomes.first);
    QCoro::Task<void> b = settle(std::move(second), outcomes.second);
    // Waiting runs the event loop, so the second task moves on as well while the first is awaited.
    QCoro::waitFor(std::move(a));
    QCoro::waitFor(std::move(b));
    return outcomes;
}

Outcome outcomeOf(QCoro::Task<std::optional<Order>> task)
{
    // Pairs the task with one that finishes at once with nullopt, to reuse the exception handling
    // of bothOf for a single operation.
    return bothOf(std::move(task), []() -> QCoro::Task<std::optional<Order>> { co_return std::nullopt; }()).first;
}

std::optional<Order> storedBy(const Outcome &outcome)
{
    // None can mean two things here, an operation that did not run or one that failed. Tests that
    // must tell them apart look at the variant itself.
    return std::holds_alternative<std::optional<Order>>(outcome) ? std::get<std::optional<Order>>(outcome) : std::nullopt;
}

// The stored order a stale-state failure carried; none for any other outcome.
std::optional<Order> staleStored(const Outcome &outcome)
{
    if (!std::holds_alternative<std::exception_ptr>(outcome))
        return std::nullopt;
    // The type behind an exception_ptr can be found out only by throwing it again and catching it.
    try {
        std::rethrow_exception(std::get<std::exception_ptr>(outcome));
    } catch (const OrderStaleStateError &e) {
        return e.storedOrder();
    } catch (...) {
        // Another kind of failure reads as none, so a test that expects a stale-state failure does
        // not pass on, say, a refused permission.
        return std::nullopt;
    }
}

// Computers of firm A on one korvaline-server, each with its own signed-in member, running the
// order detail operations as the application does, or driving the documents API as a hostile
// program would.
class OrderLifecycleBackendTest : public BackendFixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first, because the settings below are written through the store it
        // prepares.
        BackendFixture::SetUp();
        // A skip or a fatal assertion in the base set-up only returns from that function, so it
        // has to be asked for here before the back end is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The firm's production stages, which an approval starts the order's production with.
        cloud::ArrayValue stages;
        for (const QString &stage : kStages)
            stages.emplace_back(stage);
        // Stored before a test body runs, since an approval copies these stages into the order;
        // the first test checks that snapshot against kStages.
        storetest::succeed(operatorStore().doc(kRoot + QStringLiteral("/organization_settings/global")).set({{QStringLiteral("productionStages"), cloud::Value(stages)}}));
    }

    // A signed-in computer together with its user. The client is only pointed to, and it is the
    // one connect() returned for this member.
    struct Member {
        Client *client = nullptr;
        QString uid;
        auth::AppUser user{QString(), QString(), QString()};
    };

    // Signs a new client in and gives it the rights in flags. The same flags go to joinFirm, to
    // the stored user record and to the local AppUser, so the application and the back end judge
    // the member by the same rights.
    Member member(const QString &email, const cloud::MapValue &flags)
    {
        Client &c = connect();
        const QString uid = joinFirm(c, kCompany, email, flags);
        cloud::MapValue record = flags;
        record[QStringLiteral("id")] = cloud::Value(uid);
        record[QStringLiteral("name")] = cloud::Value(email.section(QLatin1Char('@'), 0, 0));
        record[QStringLiteral("email")] = cloud::Value(email);
        // Merging leaves in place whatever other fields the user record may already hold.
        storetest::succeed(operatorStore().doc(QStringLiteral("companies/%1/users/%2").arg(kCompany, uid)).set(record, cloud::SetOptions::merge()));
        return Member{&c, uid, auth::AppUser::fromFirestore(record)};
    }

    // Builds what a controller needs from the application around it. The lambdas capture copies of
    // the user, uid, store and functions rather than the Member, so the environment may outlive
    // the Member it was made from.
    static OrderDetailController::Environment environmentOf(const Member &m)
    {
        OrderDetailController::Environment env;
        const auth::AppUser user = m.user;
        const QString uid = m.uid;
        const cloud::DocumentStore store = m.client->documents();
        env.currentUser = [user] { return std::optional<auth::AppUser>(user); };
        env.ownerId = [uid](const std::optional<auth::AppUser> &) { return std::optional<QString>(uid); };
        // This coroutine has no await, so it has used its captured store by the time the call
        // returns.
        env.scope = [store]() -> QCoro::Task<core::FirestorePathResolver> {
            co_return core::FirestorePathResolver(store, kCompany, QStringLiteral("modular_tank"));
        };
        const cloud::BackEndFunctions functions = m.client->functions();
        env.callFunction = [functions](QString name, cloud::MapValue data) -> QCoro::Task<cloud::MapValue> {
            // The call is started and named before the await. The captured functions object is
            // used up to this point only, and the task itself lives in the coroutine frame.
            QCoro::Task<cloud::MapValue> calling = functions.callable(name).call(std::move(data));
            co_return co_await std::move(calling);
        };
        return env;
    }

    // Reads the order with the operator's access, so the member's own rights play no part yet.
    // value() throws when the order was not seeded. Controllers built one after the other before
    // an operation starts hold the same order, which the race tests rely on.
    std::unique_ptr<OrderDetailController> controllerOf(const Member &m, const QString &orderId)
    {
        return std::make_unique<OrderDetailController>(stored(orderId).value(), nullptr, environmentOf(m));
    }

    // Gives the same offer on each call, so the seeded document, the offer passed to an approval
    // and the one used for a financial record agree without being shared.
    static offers::Offer offer()
    {
        offers::Offer o;
        o.id = QStringLiteral("18CC251F400");
        o.offerNumber = o.id;
        o.customerTitle = QStringLiteral("Acme Su Ltd.");
        o.city = QStringLiteral("İzmir");
        o.date = QDateTime(QDate(2026, 3, 1), QTime(10, 0));
        o.aFull = 3;
        o.bFull = 2;
        o.hFull = 2;
        o.volume = 12.5;
        o.material = QStringLiteral("Galvaniz");
        // One hundred units are enough for the concurrent approvals test, which uses units 1 to
        // 100.
        o.quantity = 100;
        o.priceExclVat = 100000;
        // The price with VAT is the net price plus 20 percent: 100000 + 20000.
        o.priceInclVat = 120000;
        return o;
    }

    void seedOffer() { storetest::succeed(operatorStore().doc(kRoot + QStringLiteral("/offers/") + offer().id).set(offer().toFirestore())); }

    // Writes the order as a whole document through the operator's store, so a state can be set up
    // without the operation that would lead to it.
    void seed(const Order &order) { storetest::succeed(operatorStore().doc(orderPath(order.id)).set(OrderJson::toFirestore(order))); }

    std::optional<Order> stored(const QString &id)
    {
        // A missing document gives none here; one that exists but cannot be read throws out of
        // fromDocument.
        const cloud::DocumentSnapshot doc = storetest::value(operatorStore().doc(orderPath(id)).get());
        return doc.exists() ? std::optional<Order>(OrderJson::fromDocument(doc)) : std::nullopt;
    }

    // An order of unit `unit` made by `creator`, waiting for approval.
    static Order pendingOrder(const QString &id, const QString &creator, qint64 unit = 1)
    {
        Order order = plainOrder(id);
        order.createdByUserId = creator;
        // Orders that are active together need different units when they are to be approved or
        // reactivated. With the default, two pending orders share unit 1, which the reactivation
        // test uses on purpose.
        order.sourceOfferUnitIndex = unit;
        return order;
    }

    // An order that looks approved with its first done stages completed; done may be 0 to 4, the
    // length of kStages. Only the order is built: seeding it creates no counter and no financial
    // record, unlike a real approval.
    static Order approvedOrder(const QString &id, const QString &creator, int done = 0)
    {
        Order order = pendingOrder(id, creator);
        order.status = OrderStatus::approved;
        order.workOrderNumber = 3000;
        order.approvedAt = at(1);
        order.productionStageSnapshot = kStages;
        // With done at 1 the list holds just the first stage, recorded as completed by the
        // creator.
        for (int i = 0; i < done; ++i)
            order.completedProductionStages.append(entry(kStages.at(i), creator));
        return order;
    }

    // The last work order number given out, or none while the counter document does not exist, as
    // before the first approval.
    std::optional<qint64> counter()
    {
        const cloud::DocumentSnapshot doc = storetest::value(operatorStore().doc(kRoot + QStringLiteral("/counters/work_order_number")).get());
        return doc.exists() ? std::optional<qint64>(doc.get(QStringLiteral("current")).toInteger()) : std::nullopt;
    }

    // The crafted client's refusal code of one direct write, empty when it was stored.
    static QString refusalOf(QCoro::Task<void> write)
    {
        return storetest::failure(std::move(write));
    }
};

// Two approvers press approve on one order at the same moment: one approval stands with the
// first number, the other is told the order moved on and gets the stored order.
TEST_P(OrderLifecycleBackendTest, TwoApproversAtOnceGiveOneApproval)
{
    seedOffer();
    const Member first = member(QStringLiteral("first@a.test"), {{QStringLiteral("approveOrders"), true}});
    const Member second = member(QStringLiteral("second@a.test"), {{QStringLiteral("approveOrders"), true}});
    // The creator is a third user, so neither approver is approving an order of their own.
    seed(pendingOrder(QStringLiteral("o1"), QStringLiteral("someone")));
    // Both controllers are built while the order is still pending. Built after an approval, the
    // second would start from the approved order and there would be nothing stale about it.
    auto a = controllerOf(first, QStringLiteral("o1"));
    auto b = controllerOf(second, QStringLiteral("o1"));

    const auto [fromFirst, fromSecond] =
        bothOf(OrderDetailWorkflowOps::approveOrder(*a, offer()), OrderDetailWorkflowOps::approveOrder(*b, offer()));
    // Either side may win. The winner gives approved, and the other outcome is asked for the stale
    // order. Had both approvals gone through, the second would carry no stale order and the
    // assertion on stale would fail.
    const std::optional<Order> approved = storedBy(fromFirst) ? storedBy(fromFirst) : storedBy(fromSecond);
    const std::optional<Order> stale = storedBy(fromFirst) ? staleStored(fromSecond) : staleStored(fromFirst);
    ASSERT_TRUE(approved);
    ASSERT_TRUE(stale) << "the other approval did not fail as stale";
    EXPECT_EQ(approved->workOrderNumber, 3000);
    // The failure must carry the order as it is now stored, the winner's number and stages
    // included, not the copy the loser started from.
    EXPECT_EQ(*stale, *stored(QStringLiteral("o1")));
    EXPECT_EQ(stale->status, OrderStatus::approved);
    // The counter moved once only: the losing approval used up no number.
    EXPECT_EQ(counter(), 3000);
    EXPECT_EQ(stored(QStringLiteral("o1"))->productionStageSnapshot, kStages);
    // The financial record is stored under the order's own id, so one order can have one record at
    // that path.
    const cloud::DocumentSnapshot record = storetest::value(operatorStore().doc(kRoot + QStringLiteral("/financial_records/o1")).get());
    ASSERT_TRUE(record.exists());
    EXPECT_EQ(record.get(QStringLiteral("workOrderNumber")).toInteger(), 3000);
    // Both controllers show the order as stored.
    EXPECT_EQ(a->order(), b->order());
    EXPECT_FALSE(a->isApproving() || b->isApproving());
}

// A hold and a cancel pressed on two computers together: whatever stood is stored whole.
TEST_P(OrderLifecycleBackendTest, AHoldRacingACancelLosesNoField)
{
    const Member first = member(QStringLiteral("first@a.test"), {{QStringLiteral("isManager"), true}});
    const Member second = member(QStringLiteral("second@a.test"), {{QStringLiteral("isManager"), true}});
    // One stage is already completed, so that a write which put back or emptied other fields would
    // show in the last check.
    seed(approvedOrder(QStringLiteral("o1"), QStringLiteral("someone"), 1));
    auto a = controllerOf(first, QStringLiteral("o1"));
    auto b = controllerOf(second, QStringLiteral("o1"));

    const auto [hold, cancel] = bothOf(OrderDetailLifecycleOps::setOnHold(*a, QStringLiteral(" site flooded "), OrderHoldReason::other),
                                       OrderDetailLifecycleOps::cancelOrder(*b));
    const Order now = stored(QStringLiteral("o1")).value();
    // The cancel has to succeed in both sequences: before the hold it finds a plain approved
    // order, and after it a held one.
    ASSERT_TRUE(storedBy(cancel)) << "a held order may still be cancelled";
    EXPECT_EQ(now.status, OrderStatus::cancelled);
    // The status from before the cancel is kept as text, which reactivation needs later to put it
    // back.
    EXPECT_EQ(now.statusBeforeCancel, QStringLiteral("approved"));
    EXPECT_EQ(now.cancelledByUserId, second.uid);
    // The hold won or was taken in before the cancel, so its fields must still stand beside those
    // of the cancel. The notes are stored without the spaces typed around them.
    if (storedBy(hold)) {
        EXPECT_TRUE(now.isOnHold);
        EXPECT_EQ(now.holdNotes, QStringLiteral("site flooded"));
        EXPECT_EQ(now.holdSetByUserId, first.uid);
    } else {
        // The cancel came first; a cancelled order takes no hold.
        EXPECT_EQ(staleStored(hold), now);
        EXPECT_FALSE(now.isOnHold);
    }
    EXPECT_EQ(now.completedProductionStages.size(), 1);
}

// Fifty approvals on each of two computers at once: a hundred numbers, each once, from 3000.
TEST_P(OrderLifecycleBackendTest, ConcurrentApprovalsNeverShareANumber)
{
    seedOffer();
    const Member first = member(QStringLiteral("first@a.test"), {{QStringLiteral("approveOrders"), true}});
    const Member second = member(QStringLiteral("second@a.test"), {{QStringLiteral("approveOrders"), true}});
    constexpr int kEach = 50;
    // Each order gets its own unit, 1 to 100, so that no two orders claim the same one.
    for (int i = 0; i < 2 * kEach; ++i)
        seed(pendingOrder(QStringLiteral("o%1").arg(i), QStringLiteral("someone"), i + 1));
    // The member is passed by value because the coroutine goes on after the call that started it.
    // The lambda itself must stay alive while it runs, since this is read from its capture; bothOf
    // waits for both loops before the test moves on.
    const auto approveAll = [this](Member m, int from) -> QCoro::Task<std::optional<Order>> {
        for (int i = from; i < from + kEach; ++i) {
            // On the heap, the task named before it is awaited: see DocumentStore::runTransaction.
            const auto controller = std::make_shared<OrderDetailController>(stored(QStringLiteral("o%1").arg(i)).value(), nullptr, environmentOf(m));
            QCoro::Task<std::optional<Order>> approving = OrderDetailWorkflowOps::approveOrder(*controller, offer());
            co_await approving;
        }
        // The loop's own result says nothing. What matters is that it got here without an
        // exception.
        co_return std::nullopt;
    };
    // The two computers take separate orders, o0 to o49 and o50 to o99, so they compete for the
    // counter but not for an order.
    const auto [a, b] = bothOf(approveAll(first, 0), approveAll(second, kEach));
    // An exception in one approval ends that computer's loop, so it is checked first; the orders
    // left pending would otherwise hide the cause.
    ASSERT_TRUE(std::holds_alternative<std::optional<Order>>(a) && std::holds_alternative<std::optional<Order>>(b));

    QSet<qint64> numbers;
    for (int i = 0; i < 2 * kEach; ++i) {
        const Order order = stored(QStringLiteral("o%1").arg(i)).value();
        ASSERT_EQ(order.status, OrderStatus::approved);
        // A number given twice would collapse in the set and make it smaller than 100.
        numbers.insert(order.workOrderNumber.value());
    }
    EXPECT_EQ(numbers.size(), 2 * kEach);
    // Together with the size check this leaves no room for gaps: the numbers are exactly 3000 to
    // 3099.
    for (qint64 n = 3000; n < 3000 + 2 * kEach; ++n)
        EXPECT_TRUE(numbers.contains(n)) << n;
    // The counter holds the last number given, not the next one: 3000 + 100 - 1 = 3099.
    EXPECT_EQ(counter(), 3000 + 2 * kEach - 1);
    // One record for each approval, under its order and its number.
    const cloud::QuerySnapshot records = storetest::value(operatorStore().collection(kRoot + QStringLiteral("/financial_records")).get());
    ASSERT_EQ(records.docs().size(), std::size_t(2 * kEach));
    // Each record is matched to its order through the shared document id, so records with swapped
    // numbers would be found as well.
    for (const cloud::DocumentSnapshot &doc : records.docs())
        EXPECT_EQ(doc.get(QStringLiteral("workOrderNumber")).toInteger(), stored(doc.id()).value().workOrderNumber.value()) << doc.id().toStdString();
}

// A program that writes the documents itself gets no further than the operations allow.
TEST_P(OrderLifecycleBackendTest, ACraftedClientIsHeldToTheOperations)
{
    seedOffer();
    const Member creator = member(QStringLiteral("creator@a.test"), {{QStringLiteral("approveOrders"), true}});
    const Member manager = member(QStringLiteral("manager@a.test"), {{QStringLiteral("isManager"), true}});
    const Member approver = member(QStringLiteral("approver@a.test"), {{QStringLiteral("approveOrders"), true}});
    // One pending order and one approved order with a completed stage. The first is for the
    // approval attempts, the second for single field writes and the cancel.
    seed(pendingOrder(QStringLiteral("mine"), creator.uid));
    seed(approvedOrder(QStringLiteral("made"), creator.uid, 1));
    const QString denied = QString::fromLatin1(cloud::codes::kPermissionDenied);

    // Its whole approval, as the operation would commit it. Staged outside any coroutine; only
    // the commit is awaited, the batch kept alive by it.
    const auto approveDirectly = [&](const Member &m, const QString &id, qint64 number, bool moveCounter) -> QCoro::Task<void> {
        const cloud::DocumentStore db = m.client->documents();
        const Order before = stored(id).value();
        // The change is worked out with the manager's user whoever m is, while the uid is that of
        // m. The result is dereferenced at once, so approved() must not return none for the order
        // passed in.
        const Order after = *OrderDetailWorkflowOps::approved(before, manager.user, m.uid, number, at(5), kStages);
        OrderCopyWith numbered;
        numbered.workOrderNumber = number;
        // The record is built from the order with its new number filled in, because the order as
        // stored before the approval does not have it yet.
        const FinancialRecord record =
            FinancialRecordBuilder::fromOfferAndOrder(offer(), before.copyWith(numbered), 1, core::OrganizationSettings::defaults(), at(5), m.uid);
        const auto batch = std::make_shared<cloud::WriteBatch>(db.batch());
        // Leaving the counter out tests a batch whose number looks right but which would let the
        // next approval give out the same one.
        if (moveCounter)
            batch->set(db.doc(kRoot + QStringLiteral("/counters/work_order_number")), {{QStringLiteral("current"), number}});
        batch->set(db.doc(kRoot + QStringLiteral("/financial_records/") + record.id), record.toFirestore());
        batch->update(db.doc(orderPath(id)), OrderDetailController::fieldUpdates(before, after));
        return [](std::shared_ptr<cloud::WriteBatch> staged) -> QCoro::Task<void> { co_await staged->commit(); }(batch);
    };
    // An approval is the back end's: not even the one the operation would commit stands when a
    // client writes it.
    EXPECT_EQ(refusalOf(approveDirectly(creator, QStringLiteral("mine"), 3000, true)), denied) << "self-approval";
    EXPECT_EQ(refusalOf(approveDirectly(approver, QStringLiteral("mine"), 3007, true)), denied) << "a number the counter did not give";
    EXPECT_EQ(refusalOf(approveDirectly(approver, QStringLiteral("mine"), 3000, false)), denied) << "the counter left behind";
    // This batch has the right approver, the first free number and the counter moved along, so
    // nothing but the way it is written is left to refuse it.
    EXPECT_EQ(refusalOf(approveDirectly(approver, QStringLiteral("mine"), 3000, true)), denied) << "the approval as a client writes it";
    auto approving = controllerOf(approver, QStringLiteral("mine"));
    // The same approver succeeds through the operation, so the refusals above were not for a lack
    // of rights.
    ASSERT_TRUE(storedBy(outcomeOf(OrderDetailWorkflowOps::approveOrder(*approving, offer()))));
    // The first number is still free: the refused batches left no counter behind, not even the one
    // that named 3007.
    EXPECT_EQ(stored(QStringLiteral("mine"))->workOrderNumber, 3000);

    const cloud::DocumentReference made = manager.client->documents().doc(orderPath(QStringLiteral("made")));
    const auto update = [](cloud::DocumentReference doc, cloud::MapValue fields) -> QCoro::Task<void> { co_await doc.update(std::move(fields)); };
    // A manager may change much about an order, but not these fields by a direct write: its
    // number, its unit and its creator. Each is tried alone, so one refusal cannot cover for
    // another.
    EXPECT_EQ(refusalOf(update(made, {{QStringLiteral("workOrderNumber"), 4242}})), denied);
    EXPECT_EQ(refusalOf(update(made, {{QStringLiteral("sourceOfferUnitIndex"), 2}})), denied);
    EXPECT_EQ(refusalOf(update(made, {{QStringLiteral("createdByUserId"), manager.uid}})), denied);
    const Order before = stored(QStringLiteral("made")).value();
    const Order cancelled = *OrderDetailLifecycleOps::cancelled(before, manager.user, manager.uid, at(6));
    auto cancelFields = OrderDetailController::fieldUpdates(before, cancelled);
    // A copy of the valid cancel with one more field. The write is refused as a whole, and the
    // original list is kept for the attempts that follow.
    auto withExtra = cancelFields;
    withExtra.emplace_back(cloud::FieldPath({QStringLiteral("customerTitle")}), cloud::Value(QStringLiteral("Someone else")));
    const auto updatePaths = [](cloud::DocumentReference doc, std::vector<std::pair<cloud::FieldPath, cloud::Value>> fields) -> QCoro::Task<void> {
        co_await doc.update(std::move(fields));
    };
    EXPECT_EQ(refusalOf(updatePaths(made, withExtra)), denied) << "a field outside the cancel";
    // An approver is staff as far as cancelling goes.
    const cloud::DocumentReference asApprover = approver.client->documents().doc(orderPath(QStringLiteral("made")));
    // The very same fields that the manager may write below, so the refusal comes from who sends
    // them.
    EXPECT_EQ(refusalOf(updatePaths(asApprover, cancelFields)), denied) << "a staff cancel";
    // The manager's cancel itself stands, as the operation would write it.
    EXPECT_EQ(refusalOf(updatePaths(made, cancelFields)), QString());
    EXPECT_EQ(stored(QStringLiteral("made"))->status, OrderStatus::cancelled);
    // The title is unchanged, which shows that nothing of the refused write with the extra field
    // was stored.
    EXPECT_EQ(stored(QStringLiteral("made"))->customerTitle, before.customerTitle);
}

// Reactivation while another active order holds the unit is refused on the computer and,
// written directly, by the back end.
TEST_P(OrderLifecycleBackendTest, ReactivationWaitsForTheUnit)
{
    const Member manager = member(QStringLiteral("manager@a.test"), {{QStringLiteral("isManager"), true}});
    // Put together by hand as a cancel would leave it. statusBeforeCancel names the status that
    // reactivation brings back.
    Order cancelled = approvedOrder(QStringLiteral("old"), QStringLiteral("someone"));
    cancelled.status = OrderStatus::cancelled;
    cancelled.statusBeforeCancel = QStringLiteral("approved");
    cancelled.cancelledAt = at(2);
    seed(cancelled);
    // Takes the default unit 1, the same as the cancelled order. It is only pending, which is
    // already enough to hold the unit.
    seed(pendingOrder(QStringLiteral("new"), QStringLiteral("someone")));
    auto controller = controllerOf(manager, QStringLiteral("old"));
    const Outcome refused = outcomeOf(OrderDetailLifecycleOps::reactivateOrder(*controller));
    ASSERT_TRUE(std::holds_alternative<std::exception_ptr>(refused));
    EXPECT_THROW(std::rethrow_exception(std::get<std::exception_ptr>(refused)), OrderSourceUnitTakenException);
    // This step computes the reactivated order without looking at other orders, so the write below
    // gets past the check on the computer and meets the one in the back end.
    const Order reactivated = *OrderDetailLifecycleOps::reactivated(cancelled, manager.user, manager.uid, at(5));
    const cloud::DocumentReference doc = manager.client->documents().doc(orderPath(QStringLiteral("old")));
    EXPECT_EQ(storetest::failure([](cloud::DocumentReference d, std::vector<std::pair<cloud::FieldPath, cloud::Value>> f) -> QCoro::Task<void> {
                  co_await d.update(std::move(f));
              }(doc, OrderDetailController::fieldUpdates(cancelled, reactivated))),
              QString::fromLatin1(cloud::codes::kPermissionDenied));

    // With the other order cancelled, the unit is free again.
    storetest::succeed(operatorStore().doc(orderPath(QStringLiteral("new"))).update(cloud::MapValue{{QStringLiteral("status"), QStringLiteral("cancelled")}}));
    // The same controller is used again, which shows that a refused reactivation does not leave it
    // stuck.
    const std::optional<Order> back = storedBy(outcomeOf(OrderDetailLifecycleOps::reactivateOrder(*controller)));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->status, OrderStatus::approved);
}

// New orders and completed stages reach the inbox of every member who may see the order and
// may hear about it, never the one who acted; a run repeated for the same write adds nothing.
TEST_P(OrderLifecycleBackendTest, OrderEventsReachEachAllowedViewerOnce)
{
    // Five members with different rights, so that each reason for being told or passed over is
    // covered: acting oneself, having no switch for the event, having no right to see orders, and
    // having switched it off.
    const Member producer = member(QStringLiteral("producer@a.test"), {{QStringLiteral("enterProductionStages"), true}});
    const Member manager = member(QStringLiteral("manager@a.test"), {{QStringLiteral("isManager"), true}});
    const Member viewer = member(QStringLiteral("viewer@a.test"), {{QStringLiteral("viewAllRecords"), true}});
    const Member quoter = member(QStringLiteral("quoter@a.test"), {{QStringLiteral("createQuotes"), true}});
    const Member muted = member(QStringLiteral("muted@a.test"), {{QStringLiteral("approveOrders"), true}});
    storetest::succeed(operatorStore()
                           .doc(QStringLiteral("companies/%1/users/%2/notification_preferences/global").arg(kCompany, muted.uid))
                           .set({{QStringLiteral("orders"), false}, {QStringLiteral("productionStages"), false}}));
    const auto inbox = [this](const Member &m) {
        return storetest::value(operatorStore().collection(QStringLiteral("companies/%1/users/%2/notification_inbox").arg(kCompany, m.uid)).get()).docs();
    };

    // Made by the manager; its creation reaches the trigger as the create function's commit
    // would start it (the operator's own writes start none).
    const Order made = approvedOrder(QStringLiteral("o1"), manager.uid);
    seed(made);
    // Runs the trigger by hand for one write and waits for it to finish. No before means that the
    // order was just created; an empty writtenBy means that the write names no user.
    const auto run = [&](std::optional<cloud::MapValue> before, cloud::MapValue after, QString writtenBy) {
        cloud::TriggerEvent event{orderPath(QStringLiteral("o1")),
                                  {{QStringLiteral("companyId"), kCompany}, {QStringLiteral("productId"), QStringLiteral("modular_tank")}, {QStringLiteral("id"), QStringLiteral("o1")}},
                                  std::move(before),
                                  std::move(after),
                                  QString(),
                                  std::move(writtenBy),
                                  operatorStore()};
        storetest::succeed(OrderTriggers::notifyOrderEvents(std::move(event)));
    };
    // No writer is named here, yet the manager must not be told. The creator therefore has to be
    // recognised from the order itself, which carries the manager's uid.
    run(std::nullopt, OrderJson::toFirestore(made), QString());
    EXPECT_TRUE(inbox(producer).empty()) << "a producer has no switch for new orders";
    EXPECT_EQ(inbox(viewer).size(), 1u);
    EXPECT_TRUE(inbox(manager).empty()) << "the creator made it";
    EXPECT_EQ(inbox(viewer).front().get(QStringLiteral("type")).toString(), QStringLiteral("order_created"));

    // A stage completed on the producer's computer: the server's trigger tells the others.
    auto controller = controllerOf(producer, QStringLiteral("o1"));
    ASSERT_TRUE(storedBy(outcomeOf(OrderDetailWorkflowOps::completeProductionStage(*controller, std::nullopt))));
    // The server's trigger runs after the write on its own time, so the inboxes are polled. The
    // viewer ends with two entries, creation and stage, and the manager with the stage alone.
    ASSERT_TRUE(testsupport::waitUntil([&] { return inbox(manager).size() == 1 && inbox(viewer).size() == 2; }));
    const cloud::DocumentSnapshot entry = inbox(manager).front();
    EXPECT_EQ(entry.get(QStringLiteral("type")).toString(), QStringLiteral("production_stage_changed"));
    EXPECT_EQ(entry.get(QStringLiteral("stageName")).toString(), kStages.first());
    EXPECT_EQ(entry.get(QStringLiteral("orderId")).toString(), QStringLiteral("o1"));
    EXPECT_EQ(entry.get(QStringLiteral("route")).toString(), QStringLiteral("order_detail"));
    EXPECT_EQ(entry.get(QStringLiteral("workOrderLabel")).toString(), QStringLiteral("3000"));

    // Both writes once more, as retried runs would see them: nothing new.
    const cloud::DocumentSnapshot now = storetest::value(operatorStore().doc(orderPath(QStringLiteral("o1"))).get());
    // These runs get the same before and after as the first ones, so they stand for the same two
    // writes. The inbox sizes below must stay at 2 for the viewer and 1 for the manager.
    run(std::nullopt, OrderJson::toFirestore(made), QString());
    run(OrderJson::toFirestore(made), now.data(), producer.uid);
    EXPECT_TRUE(inbox(producer).empty()) << "the producer hears nothing of its own stage";
    EXPECT_EQ(inbox(viewer).size(), 2u);
    EXPECT_EQ(inbox(manager).size(), 1u);
    EXPECT_TRUE(inbox(quoter).empty()) << "no right to see orders";
    EXPECT_TRUE(inbox(muted).empty()) << "switched off";
}

// The order's access list reaches its offers through the back end, for who may manage it only.
TEST_P(OrderLifecycleBackendTest, AccessCarriedToTheOrdersOffersOnlyByItsManagers)
{
    seedOffer();
    const Member manager = member(QStringLiteral("manager@a.test"), {{QStringLiteral("isManager"), true}});
    const Member approver = member(QStringLiteral("approver@a.test"), {{QStringLiteral("approveOrders"), true}});
    // The order allows u1 and u2, while the offer is set to u0 below. With no name in common,
    // adding and replacing give different results.
    Order order = pendingOrder(QStringLiteral("o1"), QStringLiteral("someone"));
    order.visibleToUserIds = {QStringLiteral("u1"), QStringLiteral("u2")};
    seed(order);
    storetest::succeed(operatorStore().doc(kRoot + QStringLiteral("/offers/") + offer().id).update(cloud::MapValue{{QStringLiteral("visibleToUserIds"), cloud::ArrayValue{cloud::Value(QStringLiteral("u0"))}}}));
    const auto call = [](const Member &m, const QString &mode) {
        return m.client->functions().callable(OrderAccessFunctions::kSyncOrderOfferChainAccess).call({{QStringLiteral("orderId"), QStringLiteral("o1")}, {QStringLiteral("mode"), mode}});
    };
    // Reads the list afresh from the store on each call, so it shows what the function wrote and
    // not what it returned.
    const auto offerList = [this] {
        // Named: a range-for keeps only the last temporary of its expression alive.
        const cloud::DocumentSnapshot doc = storetest::value(operatorStore().doc(kRoot + QStringLiteral("/offers/") + offer().id).get());
        const cloud::Value list = doc.get(QStringLiteral("visibleToUserIds"));
        QStringList ids;
        for (const cloud::Value &v : list.toArray())
            ids << v.toString();
        return ids;
    };

    EXPECT_EQ(storetest::failure(call(approver, OrderAccessFunctions::kModeWhole)), QString::fromLatin1(cloud::codes::kPermissionDenied));
    // The refused call must also have changed nothing.
    EXPECT_EQ(offerList(), QStringList{QStringLiteral("u0")});
    // Adding comes before replacing on purpose: u0 is still in the offer, so the result shows that
    // this mode keeps names the order does not have.
    storetest::value(call(manager, OrderAccessFunctions::kModeAddMissing));
    EXPECT_EQ(offerList(), (QStringList{QStringLiteral("u0"), QStringLiteral("u1"), QStringLiteral("u2")}));
    // The whole mode makes the offer's list equal to the order's, and so u0 loses its access.
    storetest::value(call(manager, OrderAccessFunctions::kModeWhole));
    EXPECT_EQ(offerList(), (QStringList{QStringLiteral("u1"), QStringLiteral("u2")}));
}

// Each TEST_P above runs once for the mode given here and once more for the one below, with
// modeName naming the runs in the output.
INSTANTIATE_TEST_SUITE_P(Server, OrderLifecycleBackendTest, ::testing::Values(BackendMode::Server), modeName);
// Each computer a client of another server on one PostgreSQL database.
INSTANTIATE_TEST_SUITE_P(TwoServers, OrderLifecycleBackendTest, ::testing::Values(BackendMode::TwoServersOnPostgres), modeName);

} // namespace
