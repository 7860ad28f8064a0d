/*
 * Runs the revision operations against a server from several signed-in clients and then reads the
 * stored documents back. Test data goes in through operatorStore(), the step under test runs on a
 * member's own connection, by a controller or a direct write, and the checks read through
 * operatorStore() again, so they see what was stored and not just what a call returned. SetUp()
 * makes four members with different rights, the base offer and the production stages; orders and
 * revisions are seeded by the tests. A controller takes its order from the store when it is made,
 * so the order has to be seeded first.
 */
#include "tests/cloud/backend_testbed.h"
#include "tests/features/orders/order_fixtures.h"

#include "cloud/documents/document_snapshot.h"
#include "cloud/documents/query_snapshot.h"
#include "cloud/documents/set_options.h"
#include "cloud/documents/write_batch.h"
#include "features/offers/domain/offer.h"
#include "features/orders/detail/order_detail_controller.h"
#include "features/orders/revisions/order_revision_controller.h"
#include "features/orders/backend/order_access_functions.h"
#include "features/orders/domain/financial_record.h"
#include "features/orders/domain/order_json.h"
#include "features/orders/domain/rules/order_source_offer_pricing_snapshot.h"

#include <QTimeZone>

#include <variant>

using namespace backendtest;
using namespace orderfixtures;

namespace {

const QString kCompany = QStringLiteral("firmA");
// The firm id is repeated here, and environmentOf() builds the same place from kCompany and
// modular_tank. The two have to change together, or seeds and controllers would work on different
// documents.
const QString kRoot = QStringLiteral("companies/firmA/modular_tank/root");
// The order matters: approvedOrder() marks the first stage as done, and the production runs built
// further down take their finished stages from the front.
const QStringList kStages = {QStringLiteral("Sac Kesim"), QStringLiteral("Kaynak"), QStringLiteral("Sevkiyat")};

// Gives for example companies/firmA/modular_tank/root/orders/o1. The result lies in firm A
// whatever the arguments, so a document of another firm needs its path written out.
QString path(const char *collection, const QString &id)
{
    return kRoot + QLatin1Char('/') + QString::fromLatin1(collection) + QLatin1Char('/') + id;
}

// Holds the result of a task or the exception it ended with, so a failure of one of two parallel
// tasks can be looked at after both have ended.
template<typename T>
using Outcome = std::variant<T, std::exception_ptr>;

// Both tasks are under way before either is awaited (QCoro starts a task at once).
template<typename T>
std::pair<Outcome<T>, Outcome<T>> bothOf(QCoro::Task<T> first, QCoro::Task<T> second)
{
    // Each half starts as a null exception pointer and is overwritten by settle(), which writes
    // here through a reference. Both tasks therefore have to be finished before this function
    // returns.
    std::pair<Outcome<T>, Outcome<T>> outcomes{std::exception_ptr(), std::exception_ptr()};
    const auto settle = [](QCoro::Task<T> task, Outcome<T> &out) -> QCoro::Task<void> {
        try {
            out = co_await std::move(task);
        } catch (...) {
            out = std::current_exception();
        }
    };
    // Both wrappers exist before the first wait. Waiting on a runs the event loop, which lets b
    // move on as well, so the second wait may find its task already done.
    QCoro::Task<void> a = settle(std::move(first), outcomes.first);
    QCoro::Task<void> b = settle(std::move(second), outcomes.second);
    QCoro::waitFor(std::move(a));
    QCoro::waitFor(std::move(b));
    return outcomes;
}

// Computers of firm A on one korvaline-server, each signed in as one member, running the
// revision operations as the screens do, or writing the documents as a hostile program would.
class OrderRevisionFlowTest : public BackendFixture {
protected:
    struct Member {
        // Borrowed from connect(); a Member does not own its connection.
        Client *client = nullptr;
        QString uid;
        // Empty strings give the fixture's members a value until SetUp() replaces them.
        auth::AppUser user{QString(), QString(), QString()};
    };

    // Connects a new client, joins it to firm A and returns the connection together with uid and
    // user. The flags go to joinFirm() and into the stored user record alike, and the returned
    // AppUser is built from that same map, so what the server knows of the rights and what the
    // controller sees agree.
    Member member(const QString &email, const cloud::MapValue &flags)
    {
        Client &c = connect();
        const QString uid = joinFirm(c, kCompany, email, flags);
        cloud::MapValue record = flags;
        record[QStringLiteral("id")] = cloud::Value(uid);
        record[QStringLiteral("name")] = cloud::Value(email.section(QLatin1Char('@'), 0, 0));
        record[QStringLiteral("email")] = cloud::Value(email);
        // Merged, so that fields the record may already have and this map does not name are kept.
        storetest::succeed(operatorStore().doc(QStringLiteral("companies/%1/users/%2").arg(kCompany, uid)).set(record, cloud::SetOptions::merge()));
        return Member{&c, uid, auth::AppUser::fromFirestore(record)};
    }

    void SetUp() override
    {
        BackendFixture::SetUp();
        // A skip or a fatal failure inside the base SetUp() ends that function but not this one.
        // Without the check the members would be connected although the base set-up had not
        // completed.
        if (IsSkipped() || HasFatalFailure())
            return;
        staff = member(QStringLiteral("staff@a.test"), {{QStringLiteral("enterAssemblyAndDelivery"), true}});
        sales = member(QStringLiteral("sales@a.test"), {{QStringLiteral("createQuotes"), true}});
        manager = member(QStringLiteral("manager@a.test"), {{QStringLiteral("isManager"), true}});
        approver = member(QStringLiteral("approver@a.test"), {{QStringLiteral("approveOrders"), true}});
        // The orders made by approvedOrder() name BASE as their source, and a withdrawn approval
        // takes them back to its tank and exchange rate, so it has to be stored before any
        // operation runs.
        seedOffer(baseOffer());
        // The firm's production stages, which an approved revision starts a new run with.
        cloud::ArrayValue stages;
        for (const QString &stage : kStages)
            stages.emplace_back(stage);
        storetest::succeed(operatorStore().doc(path("organization_settings", QStringLiteral("global"))).set({{QStringLiteral("productionStages"), cloud::Value(stages)}}));
    }

    // Gives a controller the surroundings of one member. The user and the uid are fixed, and
    // documents and function calls go over the member's own connection, so the server judges them
    // by that member's rights. The lambdas hold copies and keep no reference to m.
    static OrderRevisionController::Environment environmentOf(const Member &m)
    {
        OrderRevisionController::Environment env;
        const auth::AppUser user = m.user;
        const QString uid = m.uid;
        const cloud::DocumentStore store = m.client->documents();
        const cloud::BackEndFunctions functions = m.client->functions();
        env.currentUser = [user] { return std::optional<auth::AppUser>(user); };
        env.ownerId = [uid](const std::optional<auth::AppUser> &) { return std::optional<QString>(uid); };
        // A coroutine lambda reads its captures from the lambda object and not from its own frame.
        // The lambda, and with it the controller that holds the environment, therefore has to live
        // until the task has ended; the same goes for the two below.
        env.scope = [store]() -> QCoro::Task<core::FirestorePathResolver> {
            co_return core::FirestorePathResolver(store, kCompany, QStringLiteral("modular_tank"));
        };
        env.callFunction = [functions](QString name, cloud::MapValue data) -> QCoro::Task<cloud::MapValue> {
            QCoro::Task<cloud::MapValue> calling = functions.callable(name).call(std::move(data));
            co_return co_await std::move(calling);
        };
        env.syncOrderOfferChainAccess = [functions](QString orderId) -> QCoro::Task<void> {
            const cloud::MapValue data{{QStringLiteral("orderId"), cloud::Value(orderId)},
                                       {QStringLiteral("mode"), cloud::Value(OrderAccessFunctions::kModeAddMissing)}};
            co_await functions.callable(OrderAccessFunctions::kSyncOrderOfferChainAccess).call(data);
        };
        return env;
    }

    // The order is read at this moment, so a change stored later is not in what the controller
    // starts from, and value() throws when the order does not exist. Where a test calls an
    // operation directly on the returned pointer, the temporary lives until the end of the whole
    // expression, which is after storetest::value() has awaited the task.
    std::unique_ptr<OrderRevisionController> controllerOf(const Member &m, const QString &orderId,
                                                          std::function<void(const Order &)> onUpdated = {})
    {
        return std::make_unique<OrderRevisionController>(stored(orderId).value(), std::move(onUpdated), nullptr, environmentOf(m));
    }

    // The offer the orders were made from: two tanks of 3 × 2 × 2.
    static offers::Offer baseOffer()
    {
        offers::Offer o;
        o.id = QStringLiteral("BASE");
        o.offerNumber = o.id;
        o.customerTitle = QStringLiteral("Acme Su Ltd.");
        o.date = QDateTime(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC);
        o.aFull = 3;
        o.bFull = 2;
        o.hFull = 2;
        o.volume = 12;
        o.material = QStringLiteral("Galvaniz");
        o.quantity = 2;
        o.priceExclVat = 100000;
        o.priceInclVat = 120000;
        // revisionOffer() clears this rate, so the rate on an order shows which offer it follows:
        // none after the approval, 38.5 again after the withdrawal.
        o.exchangeRate = 38.5;
        return o;
    }

    // A revision offer of the chain with a tank `a` modules long.
    static offers::Offer revisionOffer(const QString &id, const QString &parent, qint64 a)
    {
        // The root is BASE whatever the parent is, so BASE-R3 with the parent BASE-R1 still
        // belongs to the same chain. The quantity of 2 is kept from the base offer.
        offers::Offer o = baseOffer();
        o.id = id;
        o.offerNumber = id;
        o.aFull = a;
        // The section stays 2 × 2, so the volume grows by 4 for each module of length: 16 for a =
        // 4, 24 for a = 6.
        o.volume = a * 4.0;
        o.isRevision = true;
        o.parentOfferId = parent;
        o.rootOfferId = QStringLiteral("BASE");
        o.priceExclVat = 130000;
        o.priceInclVat = 156000;
        o.exchangeRate.reset();
        return o;
    }

    // The seeding helpers write through operatorStore() and not through a member, so a test can
    // put down a state that the operations would not leave behind, such as a financial record that
    // belongs to no revision.
    void seedOffer(const offers::Offer &offer) { storetest::succeed(operatorStore().doc(path("offers", offer.id)).set(offer.toFirestore())); }
    void seed(const Order &order) { storetest::succeed(operatorStore().doc(path("orders", order.id)).set(OrderJson::toFirestore(order))); }
    void seed(const OrderRevision &revision)
    {
        storetest::succeed(operatorStore().doc(path("order_revisions", revision.id)).set(revision.toFirestore()));
    }
    void seed(const FinancialRecord &record) { storetest::succeed(operatorStore().doc(path("financial_records", record.id)).set(record.toFirestore())); }

    // Reads the store anew on each call. An empty optional means that the document does not exist;
    // the tests that dereference the result directly rely on having seeded the order.
    std::optional<Order> stored(const QString &id)
    {
        const cloud::DocumentSnapshot doc = storetest::value(operatorStore().doc(path("orders", id)).get());
        return doc.exists() ? std::optional<Order>(OrderJson::fromDocument(doc)) : std::nullopt;
    }
    // Takes a full path and returns the raw map, so a comparison of before and after also notices
    // fields that the domain types might not read.
    std::optional<cloud::MapValue> document(const QString &fullPath)
    {
        const cloud::DocumentSnapshot doc = storetest::value(operatorStore().doc(fullPath).get());
        return doc.exists() ? std::optional<cloud::MapValue>(doc.data()) : std::nullopt;
    }
    // Reads the whole collection and filters it here. The list is sorted by number, so first() is
    // the earliest revision and last() the latest. On an order without revisions value(0) gives a
    // default one, and the check that follows fails instead of reading past the end.
    QList<OrderRevision> revisionsOf(const QString &orderId)
    {
        QList<OrderRevision> found;
        const cloud::QuerySnapshot all = storetest::value(operatorStore().collection(kRoot + QStringLiteral("/order_revisions")).get());
        for (const cloud::DocumentSnapshot &doc : all.docs()) {
            const OrderRevision revision = OrderRevision::fromDocument(doc);
            if (revision.orderId == orderId)
                found.append(revision);
        }
        std::sort(found.begin(), found.end(), [](const OrderRevision &a, const OrderRevision &b) { return a.revisionNumber < b.revisionNumber; });
        return found;
    }

    // Unit `unit` of BASE, approved and in production, made by the sales member.
    Order approvedOrder(const QString &id, qint64 unit)
    {
        // unit is counted from 1 and appears in several fields: unit 1 becomes BASE-1 with work
        // order number 3001, unit 2 becomes BASE-2 with 3002.
        Order order = plainOrder(id);
        order.status = OrderStatus::approved;
        order.createdByUserId = sales.uid;
        order.sourceOfferId = QStringLiteral("BASE");
        order.sourceOfferNumber = QStringLiteral("BASE-%1").arg(unit);
        order.sourceOfferUnitIndex = unit;
        order.sourceOfferQuantity = 2;
        order.sourceOfferDate = cloud::Timestamp::fromDateTime(baseOffer().date);
        order.aFull = 3;
        order.workOrderNumber = 3000 + unit;
        order.approvedAt = at(1);
        order.productionStageSnapshot = kStages;
        // One of the three stages is done, which an approval has to set aside and a withdrawal has
        // to bring back.
        order.completedProductionStages = {entry(kStages.at(0), staff.uid)};
        return order;
    }

    // Builds a revision without storing it and without a group; a test that needs a group fills in
    // its id and its orders. The requester is the staff member, which matters where a requester
    // answers his own request.
    OrderRevision revision(const QString &id, const QString &orderId, qint64 n, OrderRevisionStatus status,
                           const std::optional<QString> &offerId = std::nullopt)
    {
        OrderRevision r;
        r.id = id;
        r.orderId = orderId;
        r.revisionNumber = n;
        r.status = status;
        r.requestedAt = at(n);
        r.requestedByUserId = staff.uid;
        r.requestedConfiguration.aFull = 4;
        r.requestedConfiguration.bFull = 2;
        r.requestedConfiguration.hFull = 2;
        r.requestedConfiguration.material = QStringLiteral("Galvaniz");
        // The id serves as the number too. Without an offer both stay empty, as they are before
        // pricing.
        r.revisionOfferId = offerId;
        r.revisionOfferNumber = offerId;
        return r;
    }

    // The tank that the requests ask for. Its length of 4 and volume of 16 agree with
    // revisionOffer() for a = 4, so request and offer describe the same tank.
    static OrderRevisionRequestedConfiguration fourByTwo()
    {
        OrderRevisionRequestedConfiguration c;
        c.aFull = 4;
        c.bFull = 2;
        c.hFull = 2;
        c.volume = 16;
        c.material = QStringLiteral("Galvaniz");
        return c;
    }

    // Gives the error code of a write that failed and an empty text for one that was accepted, so
    // comparing with QString() checks that a write went through.
    static QString refusalOf(QCoro::Task<void> write) { return storetest::failure(std::move(write)); }
    // The parameters are taken by value because a coroutine keeps those in its own frame;
    // references to the caller's temporaries could be gone before the server has answered.
    static QCoro::Task<void> update(cloud::DocumentReference doc, cloud::MapValue fields) { co_await doc.update(std::move(fields)); }
    // The shared pointer keeps the batch alive until the commit has ended, although the function
    // that filled it has returned by then.
    static QCoro::Task<void> commit(std::shared_ptr<cloud::WriteBatch> batch) { co_await batch->commit(); }

    Member staff;
    Member sales;
    Member manager;
    Member approver;
};

// Assembly staff ask for a longer tank for an order and its sibling, sales prices it, the
// manager records the customer's yes and later withdraws it: both orders follow every step.
TEST_P(OrderRevisionFlowTest, ThreeUsersRequestPriceApproveAndCancelAGroup)
{
    seed(approvedOrder(QStringLiteral("o1"), 1));
    seed(approvedOrder(QStringLiteral("o2"), 2));
    // The 0 in the id stands for the order before any revision. Only o1 gets such a record; o2 has
    // none and is still expected to return to BASE in the same way.
    FinancialRecord approval;
    approval.id = FinancialRecord::documentId(QStringLiteral("o1"), 0);
    approval.orderId = QStringLiteral("o1");
    approval.workOrderNumber = 3001;
    approval.sourceOfferId = QStringLiteral("BASE");
    seed(approval);

    // Requested on the staff member's computer.
    const std::optional<OrderRevision> requested =
        storetest::value(controllerOf(staff, QStringLiteral("o1"))->submitRevisionRequest({*stored(QStringLiteral("o2"))}, fourByTwo()));
    ASSERT_TRUE(requested);
    EXPECT_EQ(requested->status, OrderRevisionStatus::pendingOffer);
    EXPECT_EQ(requested->requestedByUserId, staff.uid);
    // The call returned the revision of o1, so the one of o2 has to be read from the store. The
    // equal group id is what ties the two together.
    const OrderRevision sibling = revisionsOf(QStringLiteral("o2")).value(0);
    EXPECT_EQ(sibling.revisionGroupId, requested->revisionGroupId);

    // Priced on the sales member's: the revision offer as the price screen saves it.
    RevisionOfferContext context;
    // The context carries what the tank alone does not say: the order, the parent offer, the
    // group, the reason and who bears the cost. It is used twice, first to complete the draft and
    // then to attach the finished offer to the revisions.
    context.order = *stored(QStringLiteral("o1"));
    context.parentOffer = baseOffer();
    context.rootOfferNumber = QStringLiteral("BASE");
    context.groupedOrderIds = requested->groupedOrderIds;
    context.revision = *requested;
    context.reason = OrderRevisionReason::customerRequest;
    context.reasonNote = QStringLiteral("longer tank");
    context.operationalCostBearer = OrderRevisionOperationalCostBearer::customer;
    context.operationalCostInclVat = 1500;
    // The draft has a provisional id and no parent. From here on the test goes by the id of the
    // decorated offer and not by this one.
    offers::Offer draft = revisionOffer(QStringLiteral("draft"), QString(), 4);
    draft.createdByUserId = sales.uid;
    const offers::Offer offer = OrderRevisionController::decorateRevisionOfferDraft(draft, context);
    seedOffer(offer);
    const std::optional<OrderRevision> priced =
        storetest::value(controllerOf(sales, QStringLiteral("o1"))->attachRevisionOffer(*requested, offer, context));
    ASSERT_TRUE(priced);
    for (const QString &id : {QStringLiteral("o1"), QStringLiteral("o2")}) {
        // The offer was attached through the revision of o1 alone, yet o2 must carry the same
        // offer, the same cost of 1500 and the same author.
        const OrderRevision member = revisionsOf(id).value(0);
        EXPECT_EQ(member.status, OrderRevisionStatus::pendingCustomerApproval) << id.toStdString();
        EXPECT_EQ(member.revisionOfferId, offer.id) << id.toStdString();
        EXPECT_EQ(member.operationalCostInclVat, 1500) << id.toStdString();
        EXPECT_EQ(member.offerCreatedByUserId, sales.uid) << id.toStdString();
    }

    // Approved on the manager's, the screen's callback told.
    std::optional<Order> told;
    // The callback writes to told through a reference, so told is declared first and outlives the
    // controller, which is used again for the withdrawal.
    auto managing = controllerOf(manager, QStringLiteral("o1"), [&told](const Order &o) { told = o; });
    const std::optional<Order> approved = storetest::value(managing->approveRevision(*priced));
    ASSERT_TRUE(approved);
    EXPECT_EQ(told, approved);
    // Counts the place in the group from 1: o1 takes share 1 and o2 share 2. The loop has to
    // follow the order of the group, or each order would be checked against the other's price.
    qint64 place = 0;
    for (const QString &id : {QStringLiteral("o1"), QStringLiteral("o2")}) {
        // Each order its share of the revision offer, by its place in the group.
        const OrderSourceOfferPricingSnapshot pricing = OrderSourceOfferPricingSnapshot::forShare(offer, ++place, 20);
        const Order order = *stored(id);
        EXPECT_EQ(order.aFull, 4) << id.toStdString();
        EXPECT_EQ(order.activeRevisionNumber, 1) << id.toStdString();
        EXPECT_EQ(order.activeSourceOfferId, offer.id) << id.toStdString();
        EXPECT_EQ(order.sourceOfferUnitPriceExclVat, pricing.unitPriceExclVat) << id.toStdString();
        // The revision offer has no exchange rate, so the order's rate has to be emptied and not
        // left at that of the old offer.
        EXPECT_FALSE(order.sourceOfferExchangeRate) << id.toStdString();
        // Run 0 is kept beside the new run 1. The order's own list of finished stages starts empty
        // for the new run, and the stage done earlier turns up again after the withdrawal below.
        ASSERT_EQ(order.productionRuns.size(), 2) << id.toStdString();
        EXPECT_EQ(order.productionRuns.at(1).revisionNumber, 1);
        EXPECT_TRUE(order.completedProductionStages.isEmpty());
        // The id is written out, o1_rev_1 for o1, which pins its form independently of
        // FinancialRecord::documentId().
        const std::optional<cloud::MapValue> record = document(path("financial_records", id + QStringLiteral("_rev_1")));
        ASSERT_TRUE(record) << id.toStdString();
        EXPECT_EQ(record->at(QStringLiteral("revisionNumber")).toInteger(), 1);
        // The same share is expected on the record and on the order, and the numbers are compared
        // exactly, so a back end that rounds in another way fails here.
        EXPECT_EQ(record->at(QStringLiteral("priceExclVat")).toDouble(), pricing.unitPriceExclVat);
        EXPECT_EQ(record->at(QStringLiteral("approvedByUserId")).toString(), manager.uid);
        EXPECT_EQ(revisionsOf(id).value(0).status, OrderRevisionStatus::approved);
        EXPECT_EQ(revisionsOf(id).value(0).customerApprovedByUserId, manager.uid);
    }

    // Withdrawn on the manager's: both orders back on BASE and run 0, the offer gone.
    const OrderRevision active = revisionsOf(QStringLiteral("o1")).value(0);
    // The revision was read again because priced still has the status from before the approval.
    // The controller too was made from the order as it was then, yet the order it returns has to
    // equal the stored one.
    const std::optional<OrderRevisionCancelResult> cancelled = storetest::value(managing->cancelRevision(active));
    ASSERT_TRUE(cancelled);
    // An order comes back because an approved revision had changed it; withdrawing a revision that
    // is still waiting returns none.
    ASSERT_TRUE(cancelled->order);
    EXPECT_EQ(cancelled->order, stored(QStringLiteral("o1")));
    EXPECT_EQ(cancelled->revision.status, OrderRevisionStatus::cancelled);
    for (const QString &id : {QStringLiteral("o1"), QStringLiteral("o2")}) {
        const Order order = *stored(id);
        EXPECT_EQ(order.aFull, 3) << id.toStdString();
        EXPECT_EQ(order.activeRevisionNumber, 0);
        EXPECT_EQ(order.activeProductionRevisionNumber, 0);
        EXPECT_FALSE(order.activeSourceOfferId);
        EXPECT_EQ(order.sourceOfferExchangeRate, 38.5);
        ASSERT_EQ(order.productionRuns.size(), 1);
        EXPECT_EQ(order.productionRuns.at(0).revisionNumber, 0);
        EXPECT_EQ(order.completedProductionStages.size(), 1) << "the stage done before the revision is back";
        const OrderRevision member = revisionsOf(id).value(0);
        EXPECT_EQ(member.status, OrderRevisionStatus::cancelled);
        // The offer itself is deleted, as checked below, so a member that kept the id would point
        // at nothing.
        EXPECT_FALSE(member.revisionOfferId);
        EXPECT_EQ(member.operationalCostInclVat, 0);
        EXPECT_EQ(member.customerApprovedByUserId, manager.uid) << "cancelling keeps the approval's stamp";
        EXPECT_TRUE(document(path("financial_records", id + QStringLiteral("_rev_1")))) << "the approval's record stays";
    }
    EXPECT_EQ(stored(QStringLiteral("o1"))->sourceOfferNumber, QStringLiteral("BASE-1"));
    EXPECT_FALSE(document(path("offers", offer.id)));
}

// Each order numbers its own revisions; the order itself among its siblings is no sibling; a
// sibling that waits already stops the request before anything is written.
TEST_P(OrderRevisionFlowTest, RequestsNumberPerOrderAndStopWholeOnAWaitingSibling)
{
    for (const QString &id : {QStringLiteral("o1"), QStringLiteral("o2"), QStringLiteral("o3"), QStringLiteral("o4")})
        seed(approvedOrder(id, 1));
    // Closed revisions do not block a new request, but their numbers stay used. No counter is
    // seeded for o1, so the expected 3 has to be worked out from these two.
    seed(revision(QStringLiteral("old1"), QStringLiteral("o1"), 1, OrderRevisionStatus::rejected));
    seed(revision(QStringLiteral("old2"), QStringLiteral("o1"), 2, OrderRevisionStatus::cancelled));

    // The order itself stands in the middle of its siblings; the group still has to come out as
    // o1, o2, o3 with o1 in it once.
    const QList<Order> siblings{*stored(QStringLiteral("o2")), *stored(QStringLiteral("o1")), *stored(QStringLiteral("o3"))};
    const std::optional<OrderRevision> grouped = storetest::value(controllerOf(staff, QStringLiteral("o1"))->submitRevisionRequest(siblings, fourByTwo()));
    ASSERT_TRUE(grouped);
    const QStringList group{QStringLiteral("o1"), QStringLiteral("o2"), QStringLiteral("o3")};
    EXPECT_EQ(grouped->revisionNumber, 3);
    EXPECT_EQ(revisionsOf(QStringLiteral("o1")).size(), 3) << "no second revision for the order itself";
    // last() is the revision just made: number 3 for o1 after its two closed ones, and 1 for the
    // others, which had none.
    for (const auto &[id, number] : {std::pair{QStringLiteral("o1"), 3}, {QStringLiteral("o2"), 1}, {QStringLiteral("o3"), 1}}) {
        const OrderRevision r = revisionsOf(id).last();
        EXPECT_EQ(r.revisionNumber, number) << id.toStdString();
        EXPECT_EQ(r.groupedOrderIds, group);
        EXPECT_EQ(r.revisionGroupId, grouped->revisionGroupId);
        EXPECT_EQ(r.requestedConfiguration, fourByTwo());
        // The request passes no reason, and this is the one it is stored with.
        EXPECT_EQ(r.reason, OrderRevisionReason::assemblySpace);
    }

    // Only the order itself as sibling: a single request.
    const std::optional<OrderRevision> single =
        storetest::value(controllerOf(staff, QStringLiteral("o4"))->submitRevisionRequest({*stored(QStringLiteral("o4"))}, fourByTwo()));
    ASSERT_TRUE(single);
    // A group of one is not stored as a group: neither the id nor the list is filled in.
    EXPECT_FALSE(single->revisionGroupId);
    EXPECT_TRUE(single->groupedOrderIds.isEmpty());

    // o5 with o2, whose revision waits: nothing for o5, not even its counter.
    seed(approvedOrder(QStringLiteral("o5"), 2));
    // o2 has been waiting since the grouped request above. The refusal comes back as an empty
    // optional and not as an exception, so storetest::value() still succeeds.
    const std::optional<OrderRevision> refused =
        storetest::value(controllerOf(staff, QStringLiteral("o5"))->submitRevisionRequest({*stored(QStringLiteral("o2"))}, fourByTwo()));
    EXPECT_FALSE(refused);
    EXPECT_TRUE(revisionsOf(QStringLiteral("o5")).isEmpty());
    // A counter raised without a revision would leave a gap in the numbers of the next request, so
    // this document has to be missing as well.
    EXPECT_FALSE(document(path("order_revision_counters", QStringLiteral("o5"))));
}

// Two computers asking for the same order at the same moment leave one waiting revision.
TEST_P(OrderRevisionFlowTest, TwoComputersRequestingAtOnceLeaveOneRevision)
{
    // This member has a different right that also allows a request, and his own uid, so the stored
    // revision tells whose request won.
    const Member other = member(QStringLiteral("producer@a.test"), {{QStringLiteral("enterProductionStages"), true}});
    seed(approvedOrder(QStringLiteral("o1"), 1));
    // Both controllers are made before either asks, so each starts from an order without a waiting
    // revision. They are kept in variables because they have to outlive both tasks.
    auto first = controllerOf(staff, QStringLiteral("o1"));
    auto second = controllerOf(other, QStringLiteral("o1"));
    const auto [a, b] = bothOf(first->submitRevisionRequest({}, fourByTwo()), second->submitRevisionRequest({}, fourByTwo()));
    // Holding this alternative means that the call did not throw. The loser of the race must get
    // an empty optional and no error.
    ASSERT_TRUE(std::holds_alternative<std::optional<OrderRevision>>(a));
    ASSERT_TRUE(std::holds_alternative<std::optional<OrderRevision>>(b));
    const bool firstWon = std::get<std::optional<OrderRevision>>(a).has_value();
    const bool secondWon = std::get<std::optional<OrderRevision>>(b).has_value();
    // Fails both when the two requests stand and when neither does.
    EXPECT_NE(firstWon, secondWon) << "exactly one request stands";
    const QList<OrderRevision> revisions = revisionsOf(QStringLiteral("o1"));
    ASSERT_EQ(revisions.size(), 1);
    EXPECT_EQ(revisions.at(0).revisionNumber, 1);
    // Either computer may be the quicker one, so the expected requester is picked by who got a
    // revision back.
    EXPECT_EQ(revisions.at(0).requestedByUserId, firstWon ? staff.uid : other.uid);
}

// A record of the second member's revision is there already: nothing of the group moves.
TEST_P(OrderRevisionFlowTest, AFailureAtTheSecondMemberLeavesTheWholeGroupAsItWas)
{
    seed(approvedOrder(QStringLiteral("o1"), 1));
    seed(approvedOrder(QStringLiteral("o2"), 2));
    const offers::Offer offer = revisionOffer(QStringLiteral("BASE-R1"), QStringLiteral("BASE"), 4);
    seedOffer(offer);
    OrderRevision own = revision(QStringLiteral("r1"), QStringLiteral("o1"), 1, OrderRevisionStatus::pendingCustomerApproval, offer.id);
    OrderRevision sib = revision(QStringLiteral("r2"), QStringLiteral("o2"), 1, OrderRevisionStatus::pendingCustomerApproval, offer.id);
    // Group id and order list are repeated on each member, the way a grouped request stores them.
    own.revisionGroupId = sib.revisionGroupId = QStringLiteral("g");
    own.groupedOrderIds = sib.groupedOrderIds = {QStringLiteral("o1"), QStringLiteral("o2")};
    seed(own);
    seed(sib);
    // A record of o2's revision 1 from elsewhere, which no approval may overwrite.
    FinancialRecord stray;
    // The id is the one that approving the revision of o2 would have to use. The revision it names
    // is not r2, so the record cannot pass for an earlier attempt at the same approval.
    stray.id = FinancialRecord::documentId(QStringLiteral("o2"), 1);
    stray.orderId = QStringLiteral("o2");
    stray.workOrderNumber = 9999;
    stray.revisionNumber = 1;
    stray.orderRevisionId = QStringLiteral("elsewhere");
    seed(stray);
    // Raw maps, so a change to any stored field shows. Nothing stands in the way of o1 itself, so
    // finding it unchanged is what proves that the group is approved as a whole or not at all.
    const cloud::MapValue o1Before = *document(path("orders", QStringLiteral("o1")));
    const cloud::MapValue o2Before = *document(path("orders", QStringLiteral("o2")));

    // A record is filed once: the back end approves nothing of the group.
    EXPECT_FALSE(storetest::value(controllerOf(manager, QStringLiteral("o1"))->approveRevision(own)));
    EXPECT_EQ(*document(path("orders", QStringLiteral("o1"))), o1Before);
    EXPECT_EQ(*document(path("orders", QStringLiteral("o2"))), o2Before);
    // Comparing with the revision as it was built also requires that one survives being written
    // and read back without a difference.
    EXPECT_EQ(revisionsOf(QStringLiteral("o1")).value(0), own);
    EXPECT_EQ(revisionsOf(QStringLiteral("o2")).value(0), sib);
    EXPECT_FALSE(document(path("financial_records", QStringLiteral("o1_rev_1"))));
}

// Cancelling revision 3 of an order whose revision 2 never took effect: runs {0, 1, 3} leave run
// 1 in force while the order stands on revision 2, on the offer revision 3 was made from even
// though the record of revision 2 names another.
TEST_P(OrderRevisionFlowTest, CancellingALaterRevisionRestoresTheLastRemainingRunAndTheParentOffer)
{
    const offers::Offer r1 = revisionOffer(QStringLiteral("BASE-R1"), QStringLiteral("BASE"), 4);
    // The parent is BASE-R1 and not BASE, and that parent is what the order has to return to.
    const offers::Offer r3 = revisionOffer(QStringLiteral("BASE-R3"), QStringLiteral("BASE-R1"), 6);
    seedOffer(r1);
    seedOffer(r3);
    Order order = approvedOrder(QStringLiteral("o1"), 1);
    // Finished stages are taken from the front of kStages, so done can go from 0 to 3; a larger
    // count would read past the list.
    auto run = [](qint64 n, int done) {
        OrderProductionPipelineRun r;
        r.revisionNumber = n;
        r.stageSnapshot = kStages;
        for (int i = 0; i < done; ++i)
            r.completedStages.append(entry(kStages.at(i)));
        // Run 0 gets no start time; the later ones are dated by their revision number.
        if (n > 0)
            r.startedAt = at(n);
        return r;
    };
    // Run 1 has two stages done and run 3, the one in force, has none. The order's own list is
    // emptied below to agree with run 3.
    order.productionRuns = {run(0, 3), run(1, 2), run(3, 0)};
    order.activeRevisionNumber = 3;
    order.activeProductionRevisionNumber = 3;
    order.activeSourceOfferId = r3.id;
    order.aFull = 6;
    order.completedProductionStages = {};
    seed(order);
    OrderRevision third = revision(QStringLiteral("r3"), QStringLiteral("o1"), 3, OrderRevisionStatus::approved, r3.id);
    third.customerApprovedAt = at(30);
    third.customerApprovedByUserId = manager.uid;
    seed(revision(QStringLiteral("r1"), QStringLiteral("o1"), 1, OrderRevisionStatus::approved, r1.id));
    seed(revision(QStringLiteral("r2"), QStringLiteral("o1"), 2, OrderRevisionStatus::cancelled));
    seed(third);
    FinancialRecord second;
    // Were this record followed, the order would go back to BASE with a length of 3; the parent of
    // BASE-R3 gives BASE-R1 and 4.
    second.id = FinancialRecord::documentId(QStringLiteral("o1"), 2);
    second.orderId = QStringLiteral("o1");
    second.workOrderNumber = 3001;
    second.sourceOfferId = QStringLiteral("BASE");
    seed(second);

    const std::optional<OrderRevisionCancelResult> result = storetest::value(controllerOf(manager, QStringLiteral("o1"))->cancelRevision(third));
    ASSERT_TRUE(result && result->order);
    const Order reverted = *stored(QStringLiteral("o1"));
    // The revision number goes down by one, from 3 to 2, whether or not that revision took effect.
    // The production run falls back to the highest number left in {0, 1}, which is 1.
    EXPECT_EQ(reverted.activeRevisionNumber, 2);
    EXPECT_EQ(reverted.activeProductionRevisionNumber, 1);
    ASSERT_EQ(reverted.productionRuns.size(), 2);
    // These are the two finished stages of run 1, copied back to the order; the list was empty
    // while run 3 was in force.
    EXPECT_EQ(reverted.completedProductionStages.size(), 2);
    EXPECT_EQ(reverted.activeSourceOfferId, r1.id);
    EXPECT_EQ(reverted.aFull, 4);
    const OrderRevision cancelled = revisionsOf(QStringLiteral("o1")).last();
    EXPECT_EQ(cancelled.status, OrderRevisionStatus::cancelled);
    EXPECT_EQ(cancelled.customerApprovedAt, at(30));
    // BASE-R3 goes with its revision, while BASE-R1 has to stay because the order points at it
    // again.
    EXPECT_FALSE(document(path("offers", r3.id)));
    EXPECT_TRUE(document(path("offers", r1.id)));

    // Revision 1 is approved but no longer the active one: it cannot be withdrawn now.
    const OrderRevision first = revisionsOf(QStringLiteral("o1")).first();
    // The order now stands on revision 2, so revision 1 does not match the active number even
    // though its own status is still approved.
    EXPECT_FALSE(storetest::value(controllerOf(manager, QStringLiteral("o1"))->cancelRevision(first)));
}

// Answers and withdrawals before approval move every waiting member of the group and no order;
// an approval skips a sibling whose order is gone.
TEST_P(OrderRevisionFlowTest, RejectionsCancellationsAndApprovalsMoveTheWaitingGroup)
{
    // Stores one revision per order and returns them in the order of orderIds. An order is seeded
    // only if it is not there yet. The revision ids are the group name followed by the order id,
    // such as co6.
    const auto group = [this](const QString &name, const QStringList &orderIds, OrderRevisionStatus status,
                              const std::optional<QString> &offerId) {
        QList<OrderRevision> members;
        for (const QString &orderId : orderIds) {
            if (!stored(orderId))
                seed(approvedOrder(orderId, 1));
            OrderRevision r = revision(name + orderId, orderId, 1, status, offerId);
            r.revisionGroupId = name;
            r.groupedOrderIds = orderIds;
            r.operationalCostBearer = OrderRevisionOperationalCostBearer::manufacturer;
            // Without an offer there is no cost yet; the bearer is set in either case.
            r.operationalCostInclVat = offerId ? 800 : 0;
            seed(r);
            members.append(r);
        }
        return members;
    };
    // value(0) takes the lowest number, so this works only while an order has a single revision in
    // this test. The groups below therefore use different orders.
    const auto statusOf = [this](const OrderRevision &r) { return revisionsOf(r.orderId).value(0).status; };

    // The requester answers his own waiting request for the whole group, blanks trimmed.
    const QList<OrderRevision> asked = group(QStringLiteral("c"), {QStringLiteral("o6"), QStringLiteral("o7")}, OrderRevisionStatus::pendingOffer, std::nullopt);
    auto staffs = controllerOf(staff, QStringLiteral("o6"));
    // Three blanks trim to nothing, and a rejection needs a reason. The check on the second member
    // makes sure that the refused call did not move the rest of the group.
    EXPECT_FALSE(storetest::value(staffs->rejectRevision(QStringLiteral("   "), asked.at(0))));
    EXPECT_EQ(statusOf(asked.at(1)), OrderRevisionStatus::pendingOffer);
    const std::optional<OrderRevision> rejected = storetest::value(staffs->rejectRevision(QStringLiteral("  too big  "), asked.at(0)));
    ASSERT_TRUE(rejected);
    for (const OrderRevision &r : asked) {
        const OrderRevision now = revisionsOf(r.orderId).value(0);
        EXPECT_EQ(now.status, OrderRevisionStatus::rejected);
        EXPECT_EQ(now.rejectionReason, QStringLiteral("too big"));
        EXPECT_EQ(now.rejectedByUserId, staff.uid);
    }

    // A waiting group of three withdrawn: every revision cancelled, no order touched.
    const QList<OrderRevision> three =
        group(QStringLiteral("a"), {QStringLiteral("o1"), QStringLiteral("o2"), QStringLiteral("o3")}, OrderRevisionStatus::pendingOffer, std::nullopt);
    const Order o2Before = *stored(QStringLiteral("o2"));
    const std::optional<OrderRevisionCancelResult> withdrawn = storetest::value(controllerOf(manager, QStringLiteral("o1"))->cancelRevision(three.at(0)));
    ASSERT_TRUE(withdrawn);
    // A waiting revision has not changed its order yet, so there is no order to hand back.
    EXPECT_FALSE(withdrawn->order);
    for (const OrderRevision &r : three)
        EXPECT_EQ(statusOf(r), OrderRevisionStatus::cancelled);
    EXPECT_EQ(*stored(QStringLiteral("o2")), o2Before);

    // A priced group withdrawn: its offer deleted, offer and cost cleared on every member.
    const offers::Offer priced = revisionOffer(QStringLiteral("BASE-R9"), QStringLiteral("BASE"), 5);
    seedOffer(priced);
    const QList<OrderRevision> two = group(QStringLiteral("b"), {QStringLiteral("o4"), QStringLiteral("o5")}, OrderRevisionStatus::pendingCustomerApproval, priced.id);
    // Started from o5, the second member, where the cases above began with the first: the whole
    // group has to follow whichever member is withdrawn.
    ASSERT_TRUE(storetest::value(controllerOf(manager, QStringLiteral("o5"))->cancelRevision(two.at(1))));
    for (const OrderRevision &r : two) {
        const OrderRevision now = revisionsOf(r.orderId).value(0);
        EXPECT_EQ(now.status, OrderRevisionStatus::cancelled);
        EXPECT_FALSE(now.revisionOfferId);
        // group() had stored a bearer and a cost of 800, so the empty values are a real change.
        EXPECT_FALSE(now.operationalCostBearer);
        EXPECT_EQ(now.operationalCostInclVat, 0);
    }
    EXPECT_FALSE(document(path("offers", priced.id)));

    // The customer says yes while one sibling's order has been deleted: the others go ahead.
    seedOffer(priced);
    // The offer had to be stored again just above because the withdrawal of group b deleted it.
    const QList<OrderRevision> partly = group(QStringLiteral("d"), {QStringLiteral("o8"), QStringLiteral("o9")}, OrderRevisionStatus::pendingCustomerApproval, priced.id);
    // Deleted after the group is stored, so the revision of o9 is still there and names an order
    // that no longer exists.
    storetest::succeed(operatorStore().doc(path("orders", QStringLiteral("o9"))).deleteDocument());
    const std::optional<Order> approved = storetest::value(controllerOf(approver, QStringLiteral("o8"))->approveRevision(partly.at(0)));
    ASSERT_TRUE(approved);
    EXPECT_EQ(stored(QStringLiteral("o8"))->aFull, 5);
    EXPECT_EQ(statusOf(partly.at(0)), OrderRevisionStatus::approved);
    // The sibling is passed over and not closed: its revision goes on waiting, while o8 takes the
    // length of 5 from the offer.
    EXPECT_EQ(statusOf(partly.at(1)), OrderRevisionStatus::pendingCustomerApproval);
}

// A program writing the revisions itself gets no further than the rights allow.
TEST_P(OrderRevisionFlowTest, CraftedClientsAreHeldToEachMovesRight)
{
    const QString denied = QString::fromLatin1(cloud::codes::kPermissionDenied);
    seed(approvedOrder(QStringLiteral("o1"), 1));
    // o2 stands on revision 2, which is the one stored as old. That makes old the active approved
    // revision, while revision 1 of the same order is closed.
    Order later = approvedOrder(QStringLiteral("o2"), 2);
    later.activeRevisionNumber = 2;
    seed(later);
    seed(revision(QStringLiteral("waiting"), QStringLiteral("o1"), 1, OrderRevisionStatus::pendingCustomerApproval, QStringLiteral("BASE")));
    seed(revision(QStringLiteral("rejected"), QStringLiteral("o2"), 1, OrderRevisionStatus::rejected));
    seed(revision(QStringLiteral("old"), QStringLiteral("o2"), 2, OrderRevisionStatus::approved, QStringLiteral("BASE")));
    // The document is addressed over the member's own connection, so the server judges the write
    // by that member's rights.
    const auto revisionDoc = [](const Member &m, const QString &id) { return m.client->documents().doc(path("order_revisions", id)); };
    const cloud::MapValue approve{{QStringLiteral("status"), QStringLiteral("approved")}};
    const cloud::MapValue cancel{{QStringLiteral("status"), QStringLiteral("cancelled")}};

    EXPECT_EQ(refusalOf(update(revisionDoc(staff, QStringLiteral("waiting")), approve)), denied) << "approving without the right";
    EXPECT_EQ(refusalOf(update(revisionDoc(approver, QStringLiteral("waiting")), approve)), denied) << "approving past the back end";
    EXPECT_EQ(refusalOf(update(revisionDoc(approver, QStringLiteral("waiting")), cancel)), denied) << "cancelling as staff";
    EXPECT_EQ(refusalOf(update(revisionDoc(manager, QStringLiteral("rejected")), {{QStringLiteral("status"), QStringLiteral("pendingOffer")}})),
              denied) << "reopening a rejected revision";
    EXPECT_EQ(refusalOf(update(revisionDoc(manager, QStringLiteral("rejected")), {{QStringLiteral("reasonNote"), QStringLiteral("x")}})), denied)
        << "changing a rejected revision";
    // This write is accepted and leaves the revision cancelled, which is the state the next line
    // needs; the two cannot be swapped.
    EXPECT_EQ(refusalOf(update(revisionDoc(manager, QStringLiteral("old")), cancel)), QString()) << "the active approved revision";
    EXPECT_EQ(refusalOf(update(revisionDoc(manager, QStringLiteral("old")), approve)), denied) << "a cancelled revision moves no more";
    // Stamps name who writes them.
    EXPECT_EQ(refusalOf(update(revisionDoc(approver, QStringLiteral("waiting")),
                               {{QStringLiteral("status"), QStringLiteral("approved")}, {QStringLiteral("customerApprovedByUserId"), manager.uid}})),
              denied);
    // The operations refuse the same.
    EXPECT_FALSE(storetest::value(controllerOf(staff, QStringLiteral("o1"))->approveRevision(revisionsOf(QStringLiteral("o1")).value(0))));
    // An operation answers a missing right with an empty optional, where the direct writes above
    // end in an error code.
    EXPECT_FALSE(storetest::value(controllerOf(approver, QStringLiteral("o1"))->cancelRevision(revisionsOf(QStringLiteral("o1")).value(0))));

    // A request written directly: for another firm's order, a second waiting revision, a
    // number the counter did not give, someone else's name.
    Order foreign = approvedOrder(QStringLiteral("b1"), 1);
    // path() stays within firm A, so this path is written out. The order b1 exists in firm B
    // alone.
    storetest::succeed(operatorStore().doc(QStringLiteral("companies/firmB/modular_tank/root/orders/b1")).set(OrderJson::toFirestore(foreign)));
    seed(approvedOrder(QStringLiteral("o3"), 1));
    // Writes the counter and the revision in one batch, so either both are stored or neither is.
    // The counter is passed apart from the number in r, which lets a case make the two disagree. A
    // requester already set in r is kept, and the case of asking in another's name depends on
    // that.
    const auto request = [this](const Member &m, const QString &root, OrderRevision r, qint64 counter) {
        r.requestedByUserId = r.requestedByUserId.value_or(m.uid);
        const cloud::DocumentStore db = m.client->documents();
        auto batch = std::make_shared<cloud::WriteBatch>(db.batch());
        batch->set(db.doc(root + QStringLiteral("/order_revision_counters/") + r.orderId), {{QStringLiteral("current"), counter}});
        batch->set(db.doc(root + QStringLiteral("/order_revisions/") + r.id), r.toFirestore());
        return commit(batch);
    };
    // A waiting first revision asked for by the given member. The cases below each change
    // something about it or about where and by whom it is written.
    const auto fresh = [this](const QString &id, const QString &orderId, const Member &by) {
        OrderRevision r = revision(id, orderId, 1, OrderRevisionStatus::pendingOffer);
        r.requestedByUserId = by.uid;
        return r;
    };
    EXPECT_EQ(refusalOf(request(staff, kRoot, fresh(QStringLiteral("x1"), QStringLiteral("b1"), staff), 1)), denied) << "another firm's order";
    EXPECT_EQ(refusalOf(request(staff, QStringLiteral("companies/firmB/modular_tank/root"), fresh(QStringLiteral("x2"), QStringLiteral("b1"), staff), 1)),
              denied) << "into another firm";
    EXPECT_EQ(refusalOf(request(sales, kRoot, fresh(QStringLiteral("x3"), QStringLiteral("o3"), sales), 1)), denied) << "sales may not request";
    EXPECT_EQ(refusalOf(request(staff, kRoot, fresh(QStringLiteral("x4"), QStringLiteral("o3"), manager), 1)), denied) << "in another's name";
    OrderRevision approvedAtOnce = fresh(QStringLiteral("x5"), QStringLiteral("o3"), staff);
    approvedAtOnce.status = OrderRevisionStatus::approved;
    EXPECT_EQ(refusalOf(request(staff, kRoot, approvedAtOnce, 1)), denied) << "born approved";
    OrderRevision skipped = fresh(QStringLiteral("x6"), QStringLiteral("o3"), staff);
    skipped.revisionNumber = 5;
    EXPECT_EQ(refusalOf(request(staff, kRoot, skipped, 1)), denied) << "a number the counter did not give";
    // Number and counter agree at 2, right after the waiting revision 1 of o1, so the numbering
    // gives no ground for the refusal.
    OrderRevision second = fresh(QStringLiteral("x7"), QStringLiteral("o1"), staff);
    second.revisionNumber = 2;
    EXPECT_EQ(refusalOf(request(staff, kRoot, second, 2)), denied) << "o1 has one waiting";
    // Has to come last: it is accepted, and from then on o3 has a waiting revision, which would be
    // a second ground for refusing the cases above. It also shows that the plain request is valid.
    EXPECT_EQ(refusalOf(request(staff, kRoot, fresh(QStringLiteral("x8"), QStringLiteral("o3"), staff), 1)), QString()) << "the request itself";

    // An order never takes a revision's tank outside the commit that approves it.
    const Order o1 = *stored(QStringLiteral("o1"));
    // Length and active revision number are changed together, as an approval changes them, but no
    // revision is written along with the order.
    Order retanked = o1;
    retanked.aFull = 9;
    retanked.activeRevisionNumber = 1;
    // Takes field paths with values instead of a map, which is the form in which fieldUpdates()
    // returns the differences between the two orders.
    const auto updatePaths = [](cloud::DocumentReference doc, std::vector<std::pair<cloud::FieldPath, cloud::Value>> fields) -> QCoro::Task<void> {
        co_await doc.update(std::move(fields));
    };
    EXPECT_EQ(refusalOf(updatePaths(manager.client->documents().doc(path("orders", QStringLiteral("o1"))), OrderDetailController::fieldUpdates(o1, retanked))),
              denied);
}

// The tests above run once for each mode listed here, so a further back end has to be added to
// this list. modeName() supplies the ending of the test names.
INSTANTIATE_TEST_SUITE_P(Server, OrderRevisionFlowTest, ::testing::Values(BackendMode::Server), modeName);

} // namespace
