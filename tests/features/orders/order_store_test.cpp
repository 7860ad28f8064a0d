/*
 * Checks how orders, their revisions and their financial records are read, cached and kept up to
 * date, both against the back end and in the copy kept on the device. Tests put data in place
 * through the back end's own store, sign in as one member and then go through the application's
 * repositories, so a result reflects that member's rights. The device copy is filled or damaged by
 * hand to see when it may answer and when it must not. The later tests follow an offer's change to
 * its orders, first by calling the service directly and then through triggers on a separate
 * database. Signing in has to come before the repositories are used, as the user and firm decide
 * what they return.
 */
#include "cloud/documents/write_batch.h"
#include "cloud/functions/trigger_registry.h"
#include "core/services/firebase_connectivity_guard.h"
#include "features/orders/detail/order_detail_controller.h"
#include "features/orders/domain/order_revision.h"
#include "features/orders/domain/orders_errors.h"
#include "features/orders/store/firestore_financial_record_repository.h"
#include "features/orders/store/firestore_order_revision_repository.h"
#include "features/orders/store/local_financial_record_repository.h"
#include "features/orders/store/local_order_revision_repository.h"
#include "features/orders/detail/order_detail_lifecycle_ops.h"
#include "features/offers/domain/offer_list_keys.h"
#include "features/orders/backend/offer_active_order_marks.h"
#include "features/orders/backend/offer_linked_order_pricing_sync_service.h"
#include "tests/features/orders/orders_backend_fixture.h"

#include <QJsonDocument>
#include <QTemporaryDir>

namespace orderstest {
namespace {

using features::offers::OfferListKeys;
using testsupport::waitUntil;

// failureText gives an empty string for a success, so comparing with this text checks that a call
// was refused, and not merely that it failed somehow.
const QString kDenied = QStringLiteral("permission-denied");

// Keeps the order of the list, so comparisons made with it check the sorting as well as the
// content.
QStringList orderIds(const QList<Order> &orders)
{
    QStringList ids;
    for (const Order &order : orders)
        ids << order.id;
    return ids;
}

// Reads the stored strings without going through the repository, so it shows what is really saved.
// An absent key gives an empty list, and an entry that is not valid JSON gives an empty id instead
// of being dropped.
QStringList cachedIds(const QString &key)
{
    QStringList ids;
    for (const QString &entry : LocalPreferences::instance().getStringList(key).value_or(QStringList()))
        ids << QJsonDocument::fromJson(entry.toUtf8()).object().value(QStringLiteral("id")).toString();
    return ids;
}

// The time of the request is derived from the number, which keeps the two in step when a test
// stores several revisions of one order.
OrderRevision aRevision(const QString &id, const QString &orderId, qint64 number, OrderRevisionStatus status, const QString &by)
{
    OrderRevision revision;
    revision.id = id;
    revision.orderId = orderId;
    revision.revisionNumber = number;
    revision.status = status;
    revision.requestedAt = at(number);
    revision.requestedByUserId = by;
    revision.requestedConfiguration.aFull = 3;
    revision.requestedConfiguration.bFull = 2;
    revision.requestedConfiguration.hFull = 2;
    revision.requestedConfiguration.material = QStringLiteral("Galvaniz");
    return revision;
}

class OrderStoreTest : public OrdersBackendFixture {
protected:
    void seedRevision(const OrderRevision &revision)
    {
        // Written through the back end's store and not through a member's client, so a test can
        // prepare revisions that the signed-in member could not write or even see.
        succeed(store->doc(rootPath(firmA) + QStringLiteral("/order_revisions/") + revision.id).set(revision.toFirestore()));
    }
    // Both accessors ask the registry anew at each call, so a test that changes its user does not
    // hold on to a repository fetched earlier.
    OrderRevisionRepository &revisions() { return AppRepositoryRegistry::orderRevisionRepository(); }
    FinancialRecordRepository &records() { return AppRepositoryRegistry::financialRecordRepository(); }
};

TEST_F(OrderStoreTest, ARegularViewerGetsItsOwnAndGrantedOrdersOnceAndOnlyAWholeList)
{
    // The last argument sets the order's place: a higher value comes first in the lists. The order
    // "both" matches as the viewer's own and as a granted one, so it would appear twice if the two
    // results were merely joined.
    seedOrder(anOrder(QStringLiteral("own"), staff, {}, QStringLiteral("offer-1"), 1, 1));
    seedOrder(anOrder(QStringLiteral("granted"), quoter, {staff}, QStringLiteral("offer-1"), 2, 2));
    seedOrder(anOrder(QStringLiteral("both"), staff, {staff}, QStringLiteral("offer-1"), 3, 3));
    seedOrder(anOrder(QStringLiteral("private"), quoter, {}, QStringLiteral("offer-1"), 4, 4));
    signInAs(QStringLiteral("staff@a.test"), firmA);
    const AppUser viewer = userOf(firmA, staff);
    OrderRepository &orders = AppRepositoryRegistry::orderRepository();

    const QStringList visible{"both", "granted", "own"};
    EXPECT_EQ(orderIds(valueOf(orders.getOrders(viewer))), visible);

    // Each list the watch delivers is recorded, not just the latest, because a partial list shown
    // for a moment is exactly what must not happen. The recording is declared before the watch so
    // that it outlives the callback that refers to it.
    QList<QStringList> heard;
    OrderWatch watch = orders.watchOrders(viewer, [&](const QList<Order> &list) { heard << orderIds(list); });
    ASSERT_TRUE(waitUntil([&] { return !heard.isEmpty(); }));
    // The first list already holds both queries' orders: a list of one query alone never shows.
    EXPECT_EQ(heard.first(), visible);
    // Granted to the viewer while the watch is running, and with the highest value of all, so it
    // must arrive without a new request and stand at the front.
    seedOrder(anOrder(QStringLiteral("later"), quoter, {staff}, QStringLiteral("offer-2"), 1, 9));
    ASSERT_TRUE(waitUntil([&] { return heard.last().contains(QStringLiteral("later")); }));
    EXPECT_EQ(heard.last(), (QStringList{"later", "both", "granted", "own"}));
    // Covers the intermediate lists too, as the order must not flash up even once.
    for (const QStringList &list : heard)
        EXPECT_FALSE(list.contains(QStringLiteral("private")));
    watch.cancel();

    // No viewer: one empty list, then the watch ends.
    std::optional<QList<Order>> none;
    // A list without a value tells "not called yet" apart from "called with no orders", which an
    // empty list alone could not do.
    OrderWatch nobody = orders.watchOrders(std::nullopt, [&](const QList<Order> &list) { none = list; });
    ASSERT_TRUE(waitUntil([&] { return none.has_value(); }));
    EXPECT_TRUE(none->isEmpty());
    EXPECT_FALSE(nobody.isActive());
}

TEST_F(OrderStoreTest, TheDeviceCopyNeverAnswersForAMissingOrRefusedOrderOrAnEmptyList)
{
    const Order hidden = anOrder(QStringLiteral("private"), quoter);
    // Only ever put on the device: the back end does not know this order, as if it had been
    // deleted since the last session.
    const Order gone = anOrder(QStringLiteral("gone"), staff, {}, QStringLiteral("offer-9"));
    seedOrder(hidden);
    seedOrder(anOrder(QStringLiteral("own"), staff));
    signInAs(QStringLiteral("staff@a.test"), firmA);
    const AppUser viewer = userOf(firmA, staff);
    // What an earlier session of this device may have kept of the firm.
    remoteOrders().local().store(hidden);
    remoteOrders().local().store(gone);

    OrderRepository &orders = AppRepositoryRegistry::orderRepository();
    // The first read shows that the viewer and the back end work, so the empty answers after it
    // are real ones. They are also successes and not errors: a refused order looks the same to the
    // caller as one that does not exist.
    EXPECT_EQ(valueOf(orders.getOrderById(QStringLiteral("own"), viewer))->id, QStringLiteral("own"));
    EXPECT_FALSE(valueOf(orders.getOrderById(QStringLiteral("private"), viewer)).has_value());
    EXPECT_FALSE(valueOf(orders.getOrderById(QStringLiteral("gone"), viewer)).has_value());
    EXPECT_FALSE(valueOf(orders.getOrderById(QStringLiteral("own"), std::nullopt)).has_value());
    // The device holds an order that names offer-9, so a fallback to the copy on an empty answer
    // would show up here as one order.
    EXPECT_TRUE(valueOf(orders.getOrdersBySourceOfferId(QStringLiteral("offer-9"))).isEmpty());
    EXPECT_TRUE(valueOf(orders.getOrdersByActiveSourceOfferId(QStringLiteral("offer-9"))).isEmpty());
}

// The device copy answers the list when the back end's read fails; an order screen's operation
// must leave it showing the order as the operation stored it, not as this device last saved it.
TEST_F(OrderStoreTest, AnOrderScreenOperationLeavesTheStoredOrderInTheDeviceCopy)
{
    Order order = anOrder(QStringLiteral("o1"), staff);
    order.workOrderNumber = 3001;
    order.status = OrderStatus::approved;
    seedOrder(order);
    signInUser(QStringLiteral("approver@a.test"));
    // The copy starts out with the order as it was before the operation. If the operation did not
    // refresh it, the checks below would find the order not on hold.
    remoteOrders().local().store(order);
    const AppUser viewer = userOf(firmA, approver);

    OrderDetailController detail(order);
    ASSERT_TRUE(valueOf(OrderDetailLifecycleOps::setOnHold(detail, QStringLiteral("site not ready"), OrderHoldReason::other)));
    // Read straight from the device's repository, because a read through the normal one would be
    // answered by the back end and hide a stale copy.
    QList<Order> cached = valueOf(remoteOrders().local().getOrders(viewer));
    ASSERT_EQ(cached.size(), 1);
    EXPECT_TRUE(cached.first().isOnHold);
    // The whole order is compared, so the fields that the operation fills in beside the hold flag
    // have to reach the copy as well.
    EXPECT_EQ(cached.first(), detail.order());

    ASSERT_TRUE(valueOf(OrderDetailLifecycleOps::clearOnHold(detail)));
    cached = valueOf(remoteOrders().local().getOrders(viewer));
    ASSERT_EQ(cached.size(), 1);
    EXPECT_FALSE(cached.first().isOnHold);
    EXPECT_EQ(cached.first(), detail.order());

    // A deleted order leaves the copy too, or a failed read would bring it back.
    signInUser(QStringLiteral("owner@a.test"));
    // A new controller is built from the latest state of the order, now that the owner is signed
    // in. The approver's controller belongs to the earlier session.
    OrderDetailController owned(detail.order());
    ASSERT_TRUE(valueOf(owned.deleteOrder()));
    EXPECT_TRUE(valueOf(remoteOrders().local().getOrders(userOf(firmA, ownerA))).isEmpty());
}

TEST_F(OrderStoreTest, WhetherAnOfferHasOrdersIsNeverGuessed)
{
    seedOrder(anOrder(QStringLiteral("o1"), staff, {}, QStringLiteral("offer-1")));
    Order cancelled = anOrder(QStringLiteral("o2"), staff, {}, QStringLiteral("offer-2"));
    // Cancelling does not cut the link: offer-2 must still count as having an order.
    cancelled.status = OrderStatus::cancelled;
    seedOrder(cancelled);
    // An order revised onto another offer names that one too.
    Order revised = anOrder(QStringLiteral("o3"), staff, {}, QStringLiteral("offer-5"));
    revised.activeSourceOfferId = QStringLiteral("offer-4");
    seedOrder(revised);
    signInAs(QStringLiteral("owner@a.test"), firmA);
    OrderRepository &orders = AppRepositoryRegistry::orderRepository();
    // offer-5 is the source of the revised order and offer-4 its active source, so both fields
    // have to be searched. Looking at one of them alone would miss one of these two.
    for (const char *named : {"offer-1", "offer-2", "offer-4", "offer-5"})
        EXPECT_TRUE(valueOf(orders.hasLinkedOrderForOffer(QString::fromLatin1(named)))) << named;
    EXPECT_FALSE(valueOf(orders.hasLinkedOrderForOffer(QStringLiteral("offer-3"))));
    LocalOrderRepository copy;
    copy.store(revised);
    EXPECT_TRUE(valueOf(copy.hasLinkedOrderForOffer(QStringLiteral("offer-4"))));

    // Without the back end the answer is a failure, not "no order".
    network->unplug();
    // The access confirmed by the earlier calls has to be dropped too, or the guard could go on
    // relying on it after the cable is out.
    FirebaseConnectivityGuard::forgetVerifiedAccess();
    // Asked about offer-3, for which "no" was the right answer a moment ago. Even so, the answer
    // must now be a failure, since a caller could otherwise take an unreachable back end for an
    // unused offer.
    EXPECT_FALSE(failureText(orders.hasLinkedOrderForOffer(QStringLiteral("offer-3"))).isEmpty());

    // The local-only store fails likewise when its list cannot be read.
    LocalPreferences::instance().setString(QStringLiteral("saved_orders_list"), QStringLiteral("garbled"));
    // The same damaged value makes getOrders return an empty list, as the next test shows. For
    // this question an empty list would read as "no order", so here it has to be an error.
    LocalOrderRepository device;
    EXPECT_FALSE(failureText(device.hasLinkedOrderForOffer(QStringLiteral("offer-3"))).isEmpty());
}

TEST_F(OrderStoreTest, TheDeviceListKeepsFirstSavedPlacesSkipsDamagedEntriesAndBacksUpWhatItCannotRead)
{
    const QString key = QStringLiteral("saved_orders_list");
    LocalOrderRepository device;
    // A new order goes to the front, so saving a and then b gives b, a. Saving a again replaces
    // its entry where it stands and does not move it forward.
    succeed(device.saveOrder(anOrder(QStringLiteral("a"), staff)));
    succeed(device.saveOrder(anOrder(QStringLiteral("b"), staff)));
    Order changed = anOrder(QStringLiteral("a"), staff);
    changed.specialNotes = QStringLiteral("second save");
    succeed(device.saveOrder(changed));
    EXPECT_EQ(cachedIds(key), (QStringList{"b", "a"}));

    // One damaged entry hides nothing else.
    QStringList entries = *LocalPreferences::instance().getStringList(key);
    // Two kinds of damage: text that is not JSON, placed between the good entries, and valid JSON
    // whose createdAt is a number that cannot be read as the order's date. The list now has four
    // entries.
    entries.insert(1, QStringLiteral("{not json"));
    entries.append(QStringLiteral("{\"id\":\"c\",\"createdAt\":42}"));
    LocalPreferences::instance().setStringList(key, entries);
    const AppUser manager = userOf(firmA, ownerA);
    const QList<Order> read = valueOf(device.getOrders(manager));
    EXPECT_EQ(orderIds(read), (QStringList{"b", "a"}));
    EXPECT_EQ(read.last().specialNotes, QStringLiteral("second save"));
    succeed(device.deleteOrder(QStringLiteral("b")));
    // Deleting removes the one entry asked for. Of the four, a and both damaged ones remain, so
    // entries that could not be read are not thrown away along the way.
    EXPECT_EQ(LocalPreferences::instance().getStringList(key)->size(), 3);

    // A value that is no list is kept aside before the next save replaces it.
    LocalPreferences::instance().setString(key, QStringLiteral("garbled"));
    // Reading alone gives an empty list and no error. The unreadable text is moved aside under a
    // second key when a save is about to overwrite it.
    EXPECT_TRUE(valueOf(device.getOrders(manager)).isEmpty());
    succeed(device.saveOrder(anOrder(QStringLiteral("d"), staff)));
    EXPECT_EQ(cachedIds(key), QStringList{"d"});
    EXPECT_EQ(LocalPreferences::instance().getString(QStringLiteral("saved_orders_list.unreadable")), QStringLiteral("garbled"));

    // The revisions' store does the same with its one text.
    const QString revisionsKey = QStringLiteral("order_revisions_v1");
    LocalPreferences::instance().setString(revisionsKey, QStringLiteral("{broken"));
    LocalOrderRevisionRepository revisions;
    EXPECT_TRUE(valueOf(revisions.getRevisionsByOrderId(QStringLiteral("d"))).isEmpty());
    succeed(revisions.saveRevision(aRevision(QStringLiteral("r1"), QStringLiteral("d"), 1, OrderRevisionStatus::pendingOffer, staff)));
    EXPECT_EQ(valueOf(revisions.getRevisionsByOrderId(QStringLiteral("d"))).size(), 1);
    EXPECT_EQ(LocalPreferences::instance().getString(QStringLiteral("order_revisions_v1.unreadable")), QStringLiteral("{broken"));
}

TEST_F(OrderStoreTest, RevisionNumbersAreReservedAboveEveryStoredOneAndNeverHandedOutTwice)
{
    seedOrder(anOrder(QStringLiteral("o1"), staff));
    seedOrder(anOrder(QStringLiteral("o2"), staff));
    // Both revisions are closed, one rejected and one cancelled, yet they keep their numbers: the
    // next free one for o1 is 3 and not 1.
    seedRevision(aRevision(QStringLiteral("r1"), QStringLiteral("o1"), 1, OrderRevisionStatus::rejected, staff));
    seedRevision(aRevision(QStringLiteral("r2"), QStringLiteral("o1"), 2, OrderRevisionStatus::cancelled, staff));
    signInAs(QStringLiteral("staff@a.test"), firmA);
    EXPECT_EQ(valueOf(revisions().allocateNextRevisionNumber(QStringLiteral("o1"))), 3);
    // Reserved: the next request gets the next number even before the first one is stored.
    EXPECT_EQ(valueOf(revisions().allocateNextRevisionNumber(QStringLiteral("o1"))), 4);
    // Numbers are counted for each order separately, so the two reserved for o1 do not affect o2.
    EXPECT_EQ(valueOf(revisions().allocateNextRevisionNumber(QStringLiteral("o2"))), 1);

    // The device's store has to follow the same rule: one above the highest stored number, and 1
    // for an order it holds no revision of.
    LocalOrderRevisionRepository device;
    succeed(device.saveRevision(aRevision(QStringLiteral("r1"), QStringLiteral("o1"), 1, OrderRevisionStatus::rejected, staff)));
    succeed(device.saveRevision(aRevision(QStringLiteral("r2"), QStringLiteral("o1"), 2, OrderRevisionStatus::cancelled, staff)));
    EXPECT_EQ(valueOf(device.allocateNextRevisionNumber(QStringLiteral("o1"))), 3);
    EXPECT_EQ(valueOf(device.allocateNextRevisionNumber(QStringLiteral("o9"))), 1);
}

TEST_F(OrderStoreTest, RevisionsAreReadWithTheirOrderAndTheirBadgesFollowTheStore)
{
    seedOrder(anOrder(QStringLiteral("mine"), staff));
    seedOrder(anOrder(QStringLiteral("theirs"), quoter));
    seedRevision(aRevision(QStringLiteral("m1"), QStringLiteral("mine"), 1, OrderRevisionStatus::pendingOffer, staff));
    seedRevision(aRevision(QStringLiteral("m2"), QStringLiteral("mine"), 2, OrderRevisionStatus::pendingCustomerApproval, staff));
    seedRevision(aRevision(QStringLiteral("t1"), QStringLiteral("theirs"), 1, OrderRevisionStatus::approved, quoter));

    signInAs(QStringLiteral("staff@a.test"), firmA);
    // Both revisions of this order are pending, so the read has to choose, and it takes the one
    // with the higher number.
    EXPECT_EQ(valueOf(revisions().getPendingRevisionByOrderId(QStringLiteral("mine")))->id, QStringLiteral("m2"));
    // The right to a revision follows from the right to its order. The member cannot see "theirs",
    // so its revision is left out of the list, the single read and the badges, without an error.
    EXPECT_TRUE(valueOf(revisions().getRevisionsByOrderId(QStringLiteral("theirs"))).isEmpty());
    EXPECT_FALSE(valueOf(revisions().getRevisionById(QStringLiteral("t1"))).has_value());
    const OrderRevisionBadgeSets sets = valueOf(revisions().getRevisionBadgeSets());
    EXPECT_EQ(sets.pendingOrderIds, QSet<QString>{QStringLiteral("mine")});
    EXPECT_EQ(sets.revisedOrderIds, QSet<QString>{QStringLiteral("mine")});

    // The sign-out is awaited before the next sign-in, so the two sessions do not overlap.
    QCoro::waitFor(auth()->signOut());
    signInAs(QStringLiteral("owner@a.test"), firmA);
    std::optional<OrderRevisionBadgeSets> live;
    OrderWatch watch = revisions().watchRevisionBadgeSets([&](const OrderRevisionBadgeSets &s) { live = s; });
    // The owner sees both orders, so the set has to grow to two. The test waits for that state and
    // not for the first call, as nothing here promises that the first call already holds
    // everything.
    ASSERT_TRUE(waitUntil([&] { return live && live->revisedOrderIds.size() == 2; }));
    // A cost of 0 is a valid value and must be accepted, not treated as absent.
    succeed(revisions().updateOperationalCostInclVat(QStringLiteral("m2"), 0));
    const cloud::MapValue before = stored(rootPath(firmA) + QStringLiteral("/order_revisions/m1"));
    succeed(revisions().updateOperationalCostInclVat(QStringLiteral("m1"), 450));
    cloud::MapValue after = stored(rootPath(firmA) + QStringLiteral("/order_revisions/m1"));
    EXPECT_EQ(after[QStringLiteral("operationalCostInclVat")].toDouble(), 450.0);
    // The new field is taken out of the later state before the comparison. What is left must equal
    // the earlier state, which shows that the update wrote this single field and did not store the
    // whole revision again.
    after.erase(QStringLiteral("operationalCostInclVat"));
    EXPECT_EQ(after, before);
    watch.cancel();
}

TEST_F(OrderStoreTest, AFinancialRecordIsFiledByTheBackEndAloneAndReadOnlyWithTheRight)
{
    Order order = anOrder(QStringLiteral("o1"), staff);
    order.workOrderNumber = 3004;
    order.status = OrderStatus::approved;
    seedOrder(order);
    seedRevision(aRevision(QStringLiteral("r1"), QStringLiteral("o1"), 1, OrderRevisionStatus::pendingCustomerApproval, staff));
    FinancialRecord first = aRecord(order, QStringLiteral("offer-1"));
    // The record for revision 1 of the same order. It has its own id beside the record of revision
    // 0, so one order can have several records.
    FinancialRecord revised = aRecord(order, QStringLiteral("rev-offer"), 1);
    revised.orderRevisionId = QStringLiteral("r1");

    // No member's computer files a record, not even in the commit that approves the revision:
    // the back end's approval does.
    for (const char *email : {"staff@a.test", "approver@a.test", "owner@a.test"}) {
        SCOPED_TRACE(email);
        signInUser(QString::fromLatin1(email));
        // A batch is stored whole or not at all, so the refused record also holds back the
        // approval that travels with it.
        cloud::WriteBatch approval = client().batch();
        approval.update(client().doc(rootPath(firmA) + QStringLiteral("/order_revisions/r1")), {{QStringLiteral("status"), QStringLiteral("approved")}});
        approval.set(client().doc(recordPath(revised.id)), revised.toFirestore());
        EXPECT_EQ(failureText(approval.commit()), kDenied);
        signOutUser();
    }
    EXPECT_TRUE(stored(recordPath(revised.id)).empty());
    // Approvers read no records: the back end's refusal is no record, whatever this device kept.
    succeed(store->doc(recordPath(revised.id)).set(revised.toFirestore()));
    signInUser(QStringLiteral("approver@a.test"));
    // The record is now in both places, in the back end and on the device. The approver must get
    // neither: the refusal comes back as "no record" and does not open the way to the device copy.
    LocalFinancialRecordRepository(LocalFinancialRecordRepository::Scope::firm).store(revised);
    EXPECT_FALSE(valueOf(records().getFinancialRecord(QStringLiteral("o1"), 1)).has_value());
    signOutUser();

    seedRecord(first);
    signInUser(QStringLiteral("viewer@a.test"));
    // Records are found by order and revision number together: 0 gives the original one, and a
    // number without a record gives an empty result, not an error.
    EXPECT_EQ(valueOf(records().getFinancialRecord(QStringLiteral("o1"), 0)), first);
    EXPECT_FALSE(valueOf(records().getFinancialRecord(QStringLiteral("o1"), 7)).has_value());
}

// The matrix of a price change: which orders of the offer follow it, and which records.
TEST_F(OrderStoreTest, AnOfferPriceChangeReachesTheOrdersThatFollowItAndTheirOwnRecords)
{
    // Four tanks for 4,000 give 1,000 a unit without VAT and 1,200 with it. The rate is removed,
    // so a record that follows the offer has to lose its own.
    Offer changedOffer = offer(QStringLiteral("offer-1"), 0x1000, 1, ownerA);
    changedOffer.quantity = 4;
    changedOffer.priceExclVat = 4000;
    changedOffer.priceInclVat = 4800;
    changedOffer.exchangeRate = std::nullopt;
    seed(firmA, changedOffer);

    // An order follows its active offer, or its source offer when it has no active one, unless it
    // is cancelled. Its record follows only if it names the same offer, so "other-record" gets a
    // new price on the order while its record keeps the old one.
    struct Row {
        const char *id;
        const char *activeOffer; // "" for none
        bool cancelled;
        const char *recordOffer;
        bool orderUpdated;
        bool recordUpdated;
    } rows[] = {
        {"follows", "", false, "offer-1", true, true},
        {"revised", "rev-offer", false, "rev-offer", false, false},
        {"cancelled", "", true, "offer-1", false, false},
        {"other-record", "", false, "old-offer", true, false},
    };
    qint64 unit = 0;
    for (const Row &row : rows) {
        Order order = anOrder(QString::fromLatin1(row.id), staff, {}, QStringLiteral("offer-1"), ++unit);
        order.workOrderNumber = 3000 + unit;
        order.status = row.cancelled ? OrderStatus::cancelled : OrderStatus::approved;
        // Far from the offer's 1,000 a unit, so an order that was not updated is easy to
        // recognise.
        order.sourceOfferUnitPriceExclVat = 1;
        if (*row.activeOffer)
            order.activeSourceOfferId = QString::fromLatin1(row.activeOffer);
        seedOrder(order);
        seedRecord(aRecord(order, QString::fromLatin1(row.recordOffer)));
    }

    // The back end's follow-up of the offer's write.
    const auto sync = [this](const QString &offerId) {
        return valueOf(OfferLinkedOrderPricingSyncService::syncFromOffer(*store, firmA, QStringLiteral("modular_tank"), offerId));
    };
    // Counts the orders that were changed, "follows" and "other-record", and not the records.
    EXPECT_EQ(sync(QStringLiteral("offer-1")), 2);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.id);
        const cloud::MapValue order = stored(orderPath(QString::fromLatin1(row.id)));
        const cloud::MapValue record = stored(recordPath(QString::fromLatin1(row.id)));
        EXPECT_EQ(order.at(QStringLiteral("sourceOfferUnitPriceExclVat")).toDouble(), row.orderUpdated ? 1000.0 : 1.0);
        EXPECT_EQ(record.at(QStringLiteral("priceExclVat")).toDouble(), row.recordUpdated ? 1000.0 : 100.0);
        // When the offer has no rate, the field is removed from the record and not left with its
        // old value. Records that do not follow the offer still have it.
        EXPECT_EQ(record.count(QStringLiteral("exchangeRate")), row.recordUpdated ? 0u : 1u);
        // The date must keep its type whether or not the record was rewritten.
        EXPECT_TRUE(record.at(QStringLiteral("approvedAt")).isTimestamp());
    }
    EXPECT_EQ(stored(orderPath(QStringLiteral("follows"))).at(QStringLiteral("sourceOfferUnitPriceInclVat")).toDouble(), 1200.0);
    seed(firmA, offer(QStringLiteral("lonely"), 0x2000, 2, ownerA));
    // An offer without orders and an offer that does not exist both end in 0. Neither is an error,
    // so a follow-up run that finds nothing to do ends normally.
    EXPECT_EQ(sync(QStringLiteral("lonely")), 0);
    EXPECT_EQ(sync(QStringLiteral("gone")), 0);
}

// The back end's mark of an offer's active order is no price change: the write that marks the
// offer leaves its orders as they were, so an order approved a moment ago stays as its
// approval stored it. A change of the offer itself still reaches them.
TEST_F(OrderStoreTest, MarkingAnOffersActiveOrderRewritesNoneOfItsOrders)
{
    // A database of its own whose every write starts both triggers, as a commit of the back end
    // does; `settle` waits for every run they started.
    QTemporaryDir dir;
    // The database file lies in this directory, which is declared first and therefore removed
    // last, after the store has gone.
    ASSERT_TRUE(dir.isValid());
    // The registry is shared by the store, whose writes start the triggers, and by the test, which
    // waits on it. Both services are registered before the store is opened, so no write goes
    // unnoticed.
    const auto triggers = std::make_shared<cloud::TriggerRegistry>();
    OfferActiveOrderMarks::registerIn(*triggers);
    OfferLinkedOrderPricingSyncService::registerIn(*triggers);
    triggers->setRetryPolicy(1, 1, 1);
    cloud::DocumentStore db = cloud::DocumentStore::openUnchecked(dir.filePath(QStringLiteral("firm.sqlite3")), triggers);
    const auto settle = [&] { QCoro::waitFor(triggers->waitForIdle()); };
    const auto put = [&](const QString &path, const cloud::MapValue &fields) { succeed(db.doc(path).set(fields)); };
    const auto read = [&](const QString &path) { return valueOf(db.doc(path).get()).data(); };

    Offer marked = offer(QStringLiteral("offer-1"), 0x1000, 1, ownerA);
    // The offer is stored before its order, so the order's trigger finds something to mark.
    // Waiting here also ends the runs for the offer while no order exists, so they cannot alter
    // the price set next.
    put(offerPath(firmA, marked.id), marked.toFirestore());
    settle();
    // An order whose price is not the offer's share: only a following of the offer changes it.
    Order order = anOrder(QStringLiteral("o1"), staff);
    order.sourceOfferUnitPriceExclVat = 1;
    put(orderPath(order.id), OrderJson::toFirestore(order));
    settle();
    // The mark must be there before the price is checked. Without it no second write of the offer
    // has taken place, and an unchanged price would prove nothing.
    const cloud::MapValue offerNow = read(offerPath(firmA, marked.id));
    ASSERT_TRUE(offerNow.count(OfferListKeys::kHasActiveOrder)) << "the order's trigger did not mark its offer";
    EXPECT_TRUE(offerNow.at(OfferListKeys::kHasActiveOrder).toBool());
    EXPECT_EQ(read(orderPath(order.id)).at(QStringLiteral("sourceOfferUnitPriceExclVat")).toDouble(), 1.0);

    marked.customerTitle = QStringLiteral("Renamed customer");
    // set() replaces the whole document, so the mark has to be written again; otherwise this write
    // would also take it away and the change would no longer be to the offer's own data alone.
    marked.hasActiveOrder = true;
    put(offerPath(firmA, marked.id), marked.toFirestore());
    settle();
    // Only the customer's title was edited, yet the order takes over the offer's unit price of
    // 1,000. A real change of the offer brings the order fully in line with it, whichever field
    // was touched.
    EXPECT_EQ(read(orderPath(order.id)).at(QStringLiteral("sourceOfferUnitPriceExclVat")).toDouble(), 1000.0);
}

// A burst of offers written together is followed as one batch: the offers that an order names,
// by its source or its active source, reach it wherever they stand in the batch; the others
// change nothing.
TEST_F(OrderStoreTest, ABatchOfOffersReachesTheOrdersThatFollowAnyOfThem)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto triggers = std::make_shared<cloud::TriggerRegistry>();
    // Only the pricing service is registered here, so no marks are written and the burst is the
    // one source of offer changes.
    OfferLinkedOrderPricingSyncService::registerIn(*triggers);
    triggers->setRetryPolicy(1, 1, 1);
    cloud::DocumentStore db = cloud::DocumentStore::openUnchecked(dir.filePath(QStringLiteral("firm.sqlite3")), triggers);
    const auto settle = [&] { QCoro::waitFor(triggers->waitForIdle()); };
    const auto unitPrice = [&](const QString &order) {
        return valueOf(db.doc(orderPath(order)).get()).data().at(QStringLiteral("sourceOfferUnitPriceExclVat")).toDouble();
    };

    // The second order names "batch-33" as its active source only, and that offer stands near the
    // end of the 35. It is missed if just the first part of a large batch is looked up, or just
    // the source field.
    struct Row {
        const char *order;
        const char *source;
        const char *activeSource; // "" for none
        double unitPrice;
    } rows[] = {
        {"first-in-batch", "batch-0", "", 1000.0},
        {"past-the-first-look-up", "elsewhere", "batch-33", 1000.0},
        {"outside-the-batch", "outside", "", 1.0},
    };
    for (const Row &row : rows) {
        Order order = anOrder(QString::fromLatin1(row.order), staff, {}, QString::fromLatin1(row.source));
        order.status = OrderStatus::approved;
        order.sourceOfferUnitPriceExclVat = 1;
        if (*row.activeSource)
            order.activeSourceOfferId = QString::fromLatin1(row.activeSource);
        // The orders are stored while none of their offers exist, so their prices stay at 1 until
        // the burst arrives.
        succeed(db.doc(orderPath(order.id)).set(OrderJson::toFirestore(order)));
    }
    settle();

    // One commit for all 35 offers, batch-0 to batch-34, so that the trigger meets them together
    // and not one by one.
    cloud::WriteBatch burst = db.batch();
    for (int i = 0; i < 35; ++i) {
        const Offer written = offer(QStringLiteral("batch-%1").arg(i), 0x1000 + i, 1, ownerA);
        burst.set(db.doc(offerPath(firmA, written.id)), written.toFirestore());
    }
    succeed(burst.commit());
    settle();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.order);
        EXPECT_EQ(unitPrice(QString::fromLatin1(row.order)), row.unitPrice);
    }
}

TEST_F(OrderStoreTest, ASessionEndLeavesNoOrderRevisionOrRecordOfTheFirmOnTheDevice)
{
    const Order order = anOrder(QStringLiteral("o1"), staff);
    signInAs(QStringLiteral("owner@a.test"), firmA);
    // The firm's copies of an order, a revision and a record are all filled, so a store forgotten
    // by the clean-up shows up as a key that is left behind.
    remoteOrders().local().store(order);
    LocalOrderRevisionRepository(LocalOrderRevisionRepository::Scope::firm)
        .store(aRevision(QStringLiteral("r1"), QStringLiteral("o1"), 1, OrderRevisionStatus::pendingOffer, staff));
    LocalFinancialRecordRepository(LocalFinancialRecordRepository::Scope::firm).store(aRecord(order, QStringLiteral("offer-1")));
    // The text set aside from an unreadable list is the firm's data as well and has to go with the
    // rest. The key on the next line names no firm and must stay.
    LocalPreferences::instance().setString(QStringLiteral("saved_orders_list.unreadable/%1/modular_tank").arg(firmA), QStringLiteral("x"));
    LocalPreferences::instance().setStringList(QStringLiteral("saved_orders_list"), {});

    AuthSessionHooks hooks = recordingHooks();
    // The fixture's hooks are kept except for this one, which now runs the real clearing of the
    // orders' stores. The hooks have to be in place before the controller signs in and out below.
    hooks.clearTenantCaches = [] { OrderRepositories::clearFirmCaches(); };
    controller().setHooks(hooks);
    // Ends the session that the fixture opened, so that the sign-in and sign-out that follow both
    // pass through the controller and its hooks.
    QCoro::waitFor(auth()->signOut());
    succeed(controller().signIn(QStringLiteral("owner@a.test"), QString::fromLatin1(kPassword)));
    succeed(controller().signOut());
    // Keys are matched by how they begin, which also catches those with a suffix such as
    // ".unreadable". A key counts as left behind only if it names the firm as well.
    for (const QString &key : LocalPreferences::instance().keys()) {
        const bool ordersCache = key.startsWith(QStringLiteral("saved_orders_list")) || key.startsWith(QStringLiteral("order_revisions_v1"))
            || key.startsWith(QStringLiteral("saved_financial_records_list"));
        EXPECT_FALSE(ordersCache && key.contains(firmA)) << key.toStdString();
    }
    // The local-only mode's own store is no firm's copy.
    EXPECT_TRUE(LocalPreferences::instance().containsKey(QStringLiteral("saved_orders_list")));
}

} // namespace
} // namespace orderstest
