#include "cloud/documents/query_snapshot.h"
#include "cloud/documents/transaction.h"
#include "features/orders/domain/rules/assembly_plan_date_codec.h"
#include "features/orders/domain/rules/order_assembly_occupancy.h"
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

    // A record is never rewritten, its pricing included (that follows the offer in the back end),
    // nor removed, by anyone.
    EXPECT_EQ(failureText(owner.doc(recordPath(QStringLiteral("shared"))).update({{QStringLiteral("workOrderNumber"), qint64(1)}})), kDenied);
    EXPECT_EQ(failureText(owner.doc(recordPath(QStringLiteral("shared"))).update({{QStringLiteral("priceExclVat"), 90.0}})), kDenied);
    EXPECT_EQ(failureText(owner.doc(recordPath(QStringLiteral("shared"))).deleteDocument()), kDenied);
}

// The counter moves only with the back end's approval: no client takes a number, not even the
// next one, and nobody removes it.
TEST_F(OrderRulesOnAServerTest, NoClientMovesTheWorkOrderCounter)
{
    for (const char *email : {"approver@a.test", "owner@a.test", "staff@a.test"}) {
        SCOPED_TRACE(email);
        cloud::DocumentStore client = computerOf(QString::fromLatin1(email));
        for (const qint64 value : {qint64(3000), qint64(3001), qint64(1000000)})
            EXPECT_EQ(setCounter(client, value), kDenied) << value;
        EXPECT_EQ(failureText(client.doc(counterPath()).deleteDocument()), kDenied);
    }
    EXPECT_FALSE(valueOf(store->doc(counterPath()).get()).exists());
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
