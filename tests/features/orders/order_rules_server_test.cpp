#include "cloud/documents/query_snapshot.h"
#include "cloud/documents/transaction.h"
#include "features/orders/utils/assembly_plan_date_codec.h"
#include "features/orders/utils/order_assembly_occupancy.h"
#include "tests/features/orders/orders_backend_fixture.h"

#include <QSet>

namespace orderstest {
namespace {

const QString kDenied = QStringLiteral("permission-denied");

// The orders feature's rules on a real korvaline-server, driven by clients that skip the
// application: each signs in with a member's password and sends what it likes.
class OrderRulesOnAServerTest : public OrdersServerFixture {
protected:
    void SetUp() override
    {
        OrdersServerFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Order shared = anOrder(QStringLiteral("shared"), quoter, {staff});
        shared.workOrderNumber = 3001;
        shared.status = OrderStatus::approved;
        seedOrder(shared);
        seedOrder(anOrder(QStringLiteral("private"), quoter));
        seedOrder(anOrder(QStringLiteral("own"), staff));
        seedRecord(aRecord(shared, QStringLiteral("offer-1")));
    }

    QString read(cloud::DocumentStore &client, const QString &path) { return failureText(client.doc(path).get()); }
    QString setCounter(cloud::DocumentStore &client, qint64 value)
    {
        return failureText(client.doc(counterPath()).set({{QStringLiteral("current"), value}}));
    }
};

TEST_F(OrderRulesOnAServerTest, AMemberReadsOnlyTheOrdersAndRecordsItsRightsOpen)
{
    cloud::DocumentStore staffClient = computerOf(QStringLiteral("staff@a.test"));
    EXPECT_EQ(read(staffClient, orderPath(QStringLiteral("shared"))), QString());
    EXPECT_EQ(read(staffClient, orderPath(QStringLiteral("private"))), kDenied);
    const cloud::QuerySnapshot listed = valueOf(staffClient.collection(rootPath(firmA) + QStringLiteral("/orders")).get());
    QStringList ids;
    for (const cloud::DocumentSnapshot &doc : listed.docs())
        ids << doc.id();
    ids.sort();
    EXPECT_EQ(ids, (QStringList{"own", "shared"}));
    // A record holds what the order earns: not even an order the member sees opens it.
    EXPECT_EQ(read(staffClient, recordPath(QStringLiteral("shared"))), kDenied);
    EXPECT_EQ(failureText(staffClient.collection(rootPath(firmA) + QStringLiteral("/financial_records")).get()), kDenied);
    cloud::DocumentStore approverClient = computerOf(QStringLiteral("approver@a.test"));
    EXPECT_EQ(read(approverClient, recordPath(QStringLiteral("shared"))), kDenied);
    cloud::DocumentStore viewerClient = computerOf(QStringLiteral("viewer@a.test"));
    EXPECT_EQ(read(viewerClient, recordPath(QStringLiteral("shared"))), QString());
}

TEST_F(OrderRulesOnAServerTest, NoClientCreatesDeletesOrRewritesAnOrderBeyondItsRights)
{
    cloud::DocumentStore owner = computerOf(QStringLiteral("owner@a.test"));
    cloud::DocumentStore staffClient = computerOf(QStringLiteral("staff@a.test"));
    // Orders come from the back end's creation function only, the founder's too.
    EXPECT_EQ(failureText(owner.doc(orderPath(QStringLiteral("new"))).set(OrderJson::toFirestore(anOrder(QStringLiteral("new"), ownerA)))), kDenied);
    EXPECT_EQ(failureText(staffClient.doc(orderPath(QStringLiteral("new2"))).set(OrderJson::toFirestore(anOrder(QStringLiteral("new2"), staff)))), kDenied);

    const struct {
        const char *field;
        cloud::Value value;
    } rewrites[] = {
        {"workOrderNumber", cloud::Value(qint64(9999))},
        {"sourceOfferId", cloud::Value(QStringLiteral("another-offer"))},
        {"createdByUserId", cloud::Value(QStringLiteral("someone-else"))},
        {"sourceOfferUnitPriceExclVat", cloud::Value(1.0)},
    };
    for (const auto &rewrite : rewrites) {
        SCOPED_TRACE(rewrite.field);
        EXPECT_EQ(failureText(owner.doc(orderPath(QStringLiteral("shared"))).update({{QString::fromLatin1(rewrite.field), rewrite.value}})), kDenied);
        EXPECT_EQ(failureText(staffClient.doc(orderPath(QStringLiteral("own"))).update({{QString::fromLatin1(rewrite.field), rewrite.value}})), kDenied);
    }
    // The creator manages who else sees its order; a member it was shared with does not.
    EXPECT_EQ(failureText(staffClient.doc(orderPath(QStringLiteral("own"))).update({{QStringLiteral("visibleToUserIds"), cloud::Value(cloud::ArrayValue{cloud::Value(quoter)})}})), QString());
    EXPECT_EQ(failureText(staffClient.doc(orderPath(QStringLiteral("shared"))).update({{QStringLiteral("visibleToUserIds"), cloud::Value(cloud::ArrayValue{cloud::Value(staff), cloud::Value(approver)})}})), kDenied);

    EXPECT_EQ(failureText(staffClient.doc(orderPath(QStringLiteral("own"))).deleteDocument()), kDenied);
    EXPECT_TRUE(valueOf(store->doc(orderPath(QStringLiteral("own"))).get()).exists());
    EXPECT_EQ(failureText(owner.doc(orderPath(QStringLiteral("own"))).deleteDocument()), QString());

    // A record is never rewritten past its pricing, nor removed, by anyone.
    EXPECT_EQ(failureText(owner.doc(recordPath(QStringLiteral("shared"))).update({{QStringLiteral("workOrderNumber"), qint64(1)}})), kDenied);
    EXPECT_EQ(failureText(owner.doc(recordPath(QStringLiteral("shared"))).update({{QStringLiteral("priceExclVat"), 90.0}})), QString());
    EXPECT_EQ(failureText(owner.doc(recordPath(QStringLiteral("shared"))).deleteDocument()), kDenied);
}

TEST_F(OrderRulesOnAServerTest, TheWorkOrderCounterOnlyMovesOneUpForApprovers)
{
    cloud::DocumentStore approverClient = computerOf(QStringLiteral("approver@a.test"));
    cloud::DocumentStore staffClient = computerOf(QStringLiteral("staff@a.test"));
    EXPECT_EQ(setCounter(approverClient, 3005), kDenied);
    EXPECT_EQ(setCounter(staffClient, 3000), kDenied);
    EXPECT_EQ(setCounter(approverClient, 3000), QString());
    for (const qint64 wrong : {qint64(2999), qint64(3000), qint64(3002), qint64(1000000)}) {
        SCOPED_TRACE(wrong);
        EXPECT_EQ(setCounter(approverClient, wrong), kDenied);
    }
    EXPECT_EQ(failureText(approverClient.doc(counterPath()).set({{QStringLiteral("current"), 3001}, {QStringLiteral("note"), QStringLiteral("x")}})), kDenied);
    EXPECT_EQ(failureText(approverClient.doc(counterPath()).deleteDocument()), kDenied);
    EXPECT_EQ(setCounter(approverClient, 3001), QString());
}

// Two computers approving at once: every number is handed out once, the first being 3000.
TEST_F(OrderRulesOnAServerTest, TwoComputersAllocatingAtOnceNeverShareANumber)
{
    signInAs(QStringLiteral("approver@a.test"), firmA);
    cloud::DocumentStore second = computerOf(QStringLiteral("owner@a.test"));
    const cloud::DocumentReference counter = second.doc(counterPath());
    OrderRepository &orders = AppRepositoryRegistry::orderRepository();

    QList<qint64> numbers;
    int running = 2;
    auto allocateFifty = [&](std::function<QCoro::Task<qint64>()> allocate) -> QCoro::Task<void> {
        for (int i = 0; i < 50; ++i)
            numbers << co_await allocate();
        --running;
    };
    QCoro::Task<void> first = allocateFifty([&orders] { return orders.allocateWorkOrderNumber(); });
    // The second computer runs the same transaction as the application does.
    QCoro::Task<void> other = allocateFifty([second, counter]() -> QCoro::Task<qint64> {
        return second.runTransaction<qint64>([counter](cloud::Transaction &transaction) -> QCoro::Task<qint64> {
            return [](cloud::Transaction &transaction, cloud::DocumentReference counter) -> QCoro::Task<qint64> {
                const cloud::DocumentSnapshot stored = co_await transaction.get(counter);
                const qint64 next = (stored.exists() ? stored.get(QStringLiteral("current")).toInteger() : 2999) + 1;
                transaction.set(counter, {{QStringLiteral("current"), next}}, cloud::SetOptions::merge());
                co_return next;
            }(transaction, counter);
        }, 50);
    });
    QCoro::waitFor([](QCoro::Task<void> a, QCoro::Task<void> b) -> QCoro::Task<void> {
        co_await std::move(a);
        co_await std::move(b);
    }(std::move(first), std::move(other)));
    ASSERT_EQ(running, 0);
    ASSERT_EQ(numbers.size(), 100);
    std::sort(numbers.begin(), numbers.end());
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(numbers[i], 3000 + i);
}

// The plan spreads an order over fourteen days at most, and so does the back end: a client that
// sends fifteen is refused, while an order stored with more before the limit still moves whole.
TEST_F(OrderRulesOnAServerTest, AnOrderIsPlannedOnFourteenDaysAtMost)
{
    cloud::DocumentStore owner = computerOf(QStringLiteral("owner@a.test"));
    const auto days = [](int count, int from = 1) {
        QStringList keys;
        for (int day = from; day < from + count; ++day)
            keys << AssemblyPlanDateCodec::dateKeyFromCalendarDate(QDate(2024, 6, day));
        return keys;
    };
    // The date fields of the shared order planned on `keys` by the owner, as the plan writes them.
    const auto planned = [&](const Order &order, const QStringList &keys) {
        const cloud::MapValue all = OrderJson::toFirestore(OrderAssemblyOccupancy::applyDateKeys(order, keys, at(30), ownerA, at(30)));
        cloud::MapValue fields;
        for (const char *name : {"plannedAssemblyDate", "plannedAssemblyDateKeys", "plannedAssemblyDateAssignedAt",
                                 "plannedAssemblyDateAssignedByUserId", "assemblyPlanSortAt"})
            fields.emplace(QString::fromLatin1(name), all.at(QString::fromLatin1(name)));
        return fields;
    };
    Order shared = anOrder(QStringLiteral("shared"), quoter, {staff});
    shared.workOrderNumber = 3001;
    shared.status = OrderStatus::approved;
    EXPECT_EQ(failureText(owner.doc(orderPath(QStringLiteral("shared"))).update(planned(shared, days(15)))), kDenied);
    EXPECT_FALSE(valueOf(store->doc(orderPath(QStringLiteral("shared"))).get()).data().contains(QStringLiteral("plannedAssemblyDate")));
    EXPECT_EQ(failureText(owner.doc(orderPath(QStringLiteral("shared"))).update(planned(shared, days(14)))), QString());

    Order longer = shared;
    longer.id = QStringLiteral("longer");
    longer.sourceOfferUnitIndex = 2;
    longer = OrderAssemblyOccupancy::applyDateKeys(longer, days(16), at(20), ownerA, at(20));
    seedOrder(longer);
    EXPECT_EQ(failureText(owner.doc(orderPath(QStringLiteral("longer"))).update(planned(longer, days(16, 10)))), QString());
    EXPECT_EQ(failureText(owner.doc(orderPath(QStringLiteral("longer"))).update(planned(longer, days(17, 10)))), kDenied);
}

} // namespace
} // namespace orderstest
