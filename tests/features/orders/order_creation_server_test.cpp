#include "features/offers/domain/offer_list_keys.h"
#include "cloud/documents/query_snapshot.h"
#include "features/orders/backend/order_creation_functions.h"
#include "features/orders/domain/rules/order_from_offer_builder.h"
#include "tests/features/orders/orders_backend_fixture.h"

#include <QSet>

#include <algorithm>

namespace orderstest {
namespace {

const QString kDenied = QStringLiteral("permission-denied");
const QString kPrecondition = QStringLiteral("failed-precondition");

// Orders made from offers on a real korvaline-server: the application's own submit, a second
// computer of the firm, and clients that skip the application and call or write what they like.
class OrderCreationOnAServerTest : public OrdersServerFixture {
protected:
    // An offer of `quantity` tanks made by the order clerk, so the clerk sees it.
    Offer seededOffer(const QString &id, qint64 quantity, const QString &creator = {}, const QStringList &grants = {})
    {
        Offer made = offer(id, 0x19A2B, 3, creator.isEmpty() ? orderClerk : creator, grants);
        made.quantity = quantity;
        made.contactName = QStringLiteral("Ayla Demir");
        made.contactPhone = QStringLiteral("+905321234567");
        seed(firmA, made);
        return made;
    }

    // A computer of the firm signed in as `email`, with its callables.
    std::shared_ptr<cloud::BackEndSession> sessionOf(const QString &email)
    {
        computerOf(email);
        return computers.back().second;
    }

    static QCoro::Task<cloud::MapValue> callCreate(std::shared_ptr<cloud::BackEndSession> session, cloud::MapValue data)
    {
        return session->functions().callable(OrderCreationFunctions::kCreateOrdersFromOffer).call(std::move(data));
    }

    static cloud::MapValue ask(const QString &offerId, const QString &name = {}, const QString &phone = {})
    {
        OrderCreationRequest request;
        request.offer.id = offerId;
        request.contactName = name;
        request.contactPhone = phone;
        return OrderCreationFunctions::requestData(request);
    }

    // Every stored order of the offer, by unit.
    QList<Order> storedOrdersOf(const QString &offerId)
    {
        const cloud::QuerySnapshot found = valueOf(store->collection(rootPath(firmA) + QStringLiteral("/orders"))
                                                       .whereEqualTo(QStringLiteral("sourceOfferId"), cloud::Value(offerId))
                                                       .get());
        QList<Order> orders;
        for (const cloud::DocumentSnapshot &doc : found.docs())
            orders << OrderJson::fromDocument(doc);
        std::sort(orders.begin(), orders.end(), [](const Order &a, const Order &b) { return a.sourceOfferUnitIndex < b.sourceOfferUnitIndex; });
        return orders;
    }

    static QList<qint64> unitsOf(const QList<Order> &orders)
    {
        QList<qint64> units;
        for (const Order &order : orders)
            units << order.sourceOfferUnitIndex;
        return units;
    }

    OrderCreationRequest requestFor(const Offer &offer)
    {
        OrderCreationRequest request;
        request.offer = offer;
        request.priority = OrderPriority::high;
        request.specialNotes = QStringLiteral("  Crane on site  ");
        return request;
    }
};

// The same submit sent twice at once (a double click that slipped past the screen, or a retry)
// makes the offer's orders once.
TEST_F(OrderCreationOnAServerTest, ASubmitSentTwiceMakesOneSetOfOrders)
{
    const Offer offer = seededOffer(QStringLiteral("offer-3"), 3);
    signInUser(QStringLiteral("orders@a.test"));
    OrderRepository &orders = AppRepositoryRegistry::orderRepository();
    QCoro::Task<OrderCreationOutcome> first = orders.createOrdersFromOffer(requestFor(offer));
    QCoro::Task<OrderCreationOutcome> second = orders.createOrdersFromOffer(requestFor(offer));
    QList<OrderCreationOutcome> outcomes;
    QCoro::waitFor([](QCoro::Task<OrderCreationOutcome> a, QCoro::Task<OrderCreationOutcome> b,
                      QList<OrderCreationOutcome> *into) -> QCoro::Task<void> {
        *into << co_await std::move(a);
        *into << co_await std::move(b);
    }(std::move(first), std::move(second), &outcomes));
    ASSERT_EQ(outcomes.size(), 2);
    EXPECT_EQ(outcomes.at(0).created.size() + outcomes.at(1).created.size(), 3);
    const QList<Order> stored = storedOrdersOf(offer.id);
    EXPECT_EQ(unitsOf(stored), (QList<qint64>{1, 2, 3}));
    for (const Order &order : stored) {
        EXPECT_EQ(order.createdByUserId, orderClerk);
        EXPECT_EQ(order.specialNotes, QStringLiteral("Crane on site"));
        EXPECT_EQ(order.priority, OrderPriority::high);
        EXPECT_EQ(order.status, OrderStatus::pendingApproval);
    }
    // Sent once more, later: every unit is taken and nothing is made.
    const OrderCreationOutcome again = valueOf(orders.createOrdersFromOffer(requestFor(offer)));
    EXPECT_TRUE(again.created.isEmpty());
    EXPECT_EQ(again.takenUnitIndices, (QList<qint64>{1, 2, 3}));
    EXPECT_EQ(storedOrdersOf(offer.id).size(), 3);
}

// Two computers making orders from one offer of three tanks at the same moment: three orders in
// all, each unit once.
TEST_F(OrderCreationOnAServerTest, TwoComputersOnOneOfferMakeEachUnitOnce)
{
    const QString secondClerk = addStaff(firmA, QStringLiteral("orders2@a.test"), {{"createOrders", true}});
    const Offer offer = seededOffer(QStringLiteral("offer-3"), 3, QString(), {secondClerk});
    signInUser(QStringLiteral("orders@a.test"));
    std::shared_ptr<cloud::BackEndSession> other = sessionOf(QStringLiteral("orders2@a.test"));
    QCoro::Task<OrderCreationOutcome> mine = AppRepositoryRegistry::orderRepository().createOrdersFromOffer(requestFor(offer));
    QCoro::Task<cloud::MapValue> theirs = callCreate(other, ask(offer.id));
    int made = 0;
    QCoro::waitFor([](QCoro::Task<OrderCreationOutcome> a, QCoro::Task<cloud::MapValue> b, int *made) -> QCoro::Task<void> {
        const OrderCreationOutcome first = co_await std::move(a);
        const cloud::MapValue second = co_await std::move(b);
        *made = int(first.created.size() + OrderCreationFunctions::readAnswer(second).created.size());
    }(std::move(mine), std::move(theirs), &made));
    EXPECT_EQ(made, 3);
    EXPECT_EQ(unitsOf(storedOrdersOf(offer.id)), (QList<qint64>{1, 2, 3}));
}

// A unit held by an order the caller may not read is still taken: the back end counts every
// order of the offer and says which units were taken.
TEST_F(OrderCreationOnAServerTest, UnitsOfOrdersTheCallerCannotSeeStayTaken)
{
    const Offer offer = seededOffer(QStringLiteral("offer-3"), 3);
    seedOrder(anOrder(QStringLiteral("hidden"), quoter, {}, offer.id, 2));
    signInUser(QStringLiteral("orders@a.test"));
    const OrderCreationOutcome outcome = valueOf(AppRepositoryRegistry::orderRepository().createOrdersFromOffer(requestFor(offer)));
    EXPECT_EQ(unitsOf(outcome.created), (QList<qint64>{1, 3}));
    EXPECT_EQ(outcome.takenUnitIndices, QList<qint64>{2});
    EXPECT_EQ(unitsOf(storedOrdersOf(offer.id)), (QList<qint64>{1, 2, 3}));
}

// The back end fills only what the stored offer lacks, whatever a client sends.
TEST_F(OrderCreationOnAServerTest, OnlyTheMissingContactFieldsOfTheStoredOfferAreFilled)
{
    Offer noPhone = seededOffer(QStringLiteral("no-phone"), 1);
    noPhone.contactPhone.clear();
    seed(firmA, noPhone);
    const Offer complete = seededOffer(QStringLiteral("complete"), 1);
    std::shared_ptr<cloud::BackEndSession> clerk = sessionOf(QStringLiteral("orders@a.test"));

    // A missing field left blank is refused, and nothing is written.
    EXPECT_EQ(failureText(callCreate(clerk, ask(noPhone.id, QStringLiteral("X"), QStringLiteral(" ")))), QStringLiteral("invalid-argument"));
    EXPECT_TRUE(storedOrdersOf(noPhone.id).isEmpty());

    valueOf(callCreate(clerk, ask(noPhone.id, QStringLiteral("Someone Else"), QStringLiteral("+905551112233"))));
    const Offer filled = Offer::fromFirestore(noPhone.id, stored(offerPath(firmA, noPhone.id)));
    EXPECT_EQ(filled.contactName, QStringLiteral("Ayla Demir"));
    EXPECT_EQ(filled.contactPhone, QStringLiteral("+905551112233"));
    const QList<Order> made = storedOrdersOf(noPhone.id);
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(made.first().contactPhone, QStringLiteral("+905551112233"));
    EXPECT_EQ(made.first().contactName, QStringLiteral("Ayla Demir"));
    EXPECT_EQ(made.first().sourceOfferNumber, noPhone.offerNumber);

    const cloud::MapValue before = stored(offerPath(firmA, complete.id));
    valueOf(callCreate(clerk, ask(complete.id, QStringLiteral("Other"), QStringLiteral("+905551112233"))));
    // The back end's own mark of an offer with an active order comes from its trigger, whenever
    // that runs; the function itself leaves the offer as it was.
    cloud::MapValue after = stored(offerPath(firmA, complete.id));
    after.erase(features::offers::OfferListKeys::kHasActiveOrder);
    EXPECT_EQ(after, before) << "an offer with both is never written";
    EXPECT_EQ(storedOrdersOf(complete.id).first().contactPhone, complete.contactPhone);
}

// What the screen's rules keep from a user, the back end keeps from a program that skips the
// screen.
TEST_F(OrderCreationOnAServerTest, CraftedClientsAreRefused)
{
    const Offer mine = seededOffer(QStringLiteral("mine"), 2);
    const Offer unshared = seededOffer(QStringLiteral("unshared"), 2, quoter);
    Offer revision = offer(QStringLiteral("revision"), 0x19A2C, 3, orderClerk, {}, true);
    seed(firmA, revision);
    const Offer discounted = seededOffer(QStringLiteral("discounted"), 1);
    succeed(store->doc(rootPath(firmA) + QStringLiteral("/discount_requests/r1"))
                .set({{QStringLiteral("offerId"), discounted.id},
                      {QStringLiteral("status"), QStringLiteral("pending")},
                      {QStringLiteral("requestedByUserId"), orderClerk}}));

    std::shared_ptr<cloud::BackEndSession> clerk = sessionOf(QStringLiteral("orders@a.test"));
    std::shared_ptr<cloud::BackEndSession> staffer = sessionOf(QStringLiteral("staff@a.test"));
    std::shared_ptr<cloud::BackEndSession> quoting = sessionOf(QStringLiteral("quoter@a.test"));

    // Without the right to create orders: the staff member, and the quoter on its own offer.
    EXPECT_EQ(failureText(callCreate(staffer, ask(mine.id))), kDenied);
    EXPECT_EQ(failureText(callCreate(quoting, ask(unshared.id))), kDenied);
    // An offer the caller may not see.
    EXPECT_EQ(failureText(callCreate(clerk, ask(unshared.id))), kDenied);
    // A revision offer, and an offer whose discount request is still pending.
    EXPECT_EQ(failureText(callCreate(clerk, ask(revision.id))), kPrecondition);
    EXPECT_EQ(failureText(callCreate(clerk, ask(discounted.id))), kPrecondition);
    // Notes longer than the screen allows, and a priority that does not exist.
    cloud::MapValue tooLong = ask(mine.id);
    tooLong[QStringLiteral("specialNotes")] = QString(OrderFromOfferBuilder::kMaxSpecialNotesLength + 1, QLatin1Char('x'));
    EXPECT_EQ(failureText(callCreate(clerk, tooLong)), QStringLiteral("invalid-argument"));
    cloud::MapValue unknownPriority = ask(mine.id);
    unknownPriority[QStringLiteral("priority")] = QStringLiteral("yesterday");
    EXPECT_EQ(failureText(callCreate(clerk, unknownPriority)), QStringLiteral("invalid-argument"));
    for (const QString &id : {mine.id, unshared.id, revision.id, discounted.id})
        EXPECT_TRUE(storedOrdersOf(id).isEmpty()) << id.toStdString();

    // An order written directly, and the creation marker read or forged.
    cloud::DocumentStore direct = clerk->documents();
    Order forged = anOrder(QStringLiteral("forged"), orderClerk, {}, mine.id, 1);
    EXPECT_EQ(failureText(direct.doc(orderPath(forged.id)).set(OrderJson::toFirestore(forged))), kDenied);
    const QString marker = rootPath(firmA) + QStringLiteral("/order_creation_markers/") + mine.id;
    valueOf(callCreate(clerk, ask(mine.id)));
    EXPECT_EQ(failureText(direct.doc(marker).get()), kDenied);
    EXPECT_EQ(failureText(direct.doc(marker).set({{QStringLiteral("count"), qint64(0)}})), kDenied);
    EXPECT_EQ(failureText(direct.doc(marker).deleteDocument()), kDenied);
    EXPECT_EQ(unitsOf(storedOrdersOf(mine.id)), (QList<qint64>{1, 2}));
}

} // namespace
} // namespace orderstest
