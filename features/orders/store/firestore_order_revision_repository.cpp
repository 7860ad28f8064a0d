/*
 * Keeps order revisions in a back end collection, with a copy on this device behind it. One-shot
 * reads pass the connectivity guard and writes the write guard before anything else happens. Query
 * results go through mapRevisionDocuments, then are either sorted by number for one order or
 * condensed into OrderRevisionBadgeSets. The device copy is written only after the back end has
 * accepted a write, and is read when a list or lookup failed for a reason other than a refusal.
 * Revision numbers come from a counter document per order, raised in a transaction. Watches hand
 * their failures to the error callback and don't turn to the device copy here.
 */
#include "features/orders/store/firestore_order_revision_repository.h"

#include "cloud/back_end_exception.h"
#include "cloud/documents/document_reference.h"
#include "cloud/documents/document_snapshot.h"
#include "cloud/documents/listener_registration.h"
#include "cloud/documents/query_snapshot.h"
#include "cloud/documents/transaction.h"
#include "core/firebase/firebase_service.h"
#include "core/firebase/firestore_scope.h"
#include "core/firebase/id_group_watch.h"
#include "core/services/firebase_connectivity_guard.h"
#include "core/services/firebase_write_guard.h"
#include "core/utils/caught.h"
#include "features/orders/store/back_end_refusal.h"
#include "core/utils/error_description.h"
#include "features/offers/repositories/repository_listener_watch.h"
#include "features/orders/store/listener_order_watch.h"

#include <QDebug>

#include <algorithm>

namespace features::orders {

namespace {

const QString kRevisionOrderId = QStringLiteral("orderId");
const QString kRevisionCounterCurrent = QStringLiteral("current");
const QString kOperationalCostInclVat = QStringLiteral("operationalCostInclVat");

// Takes the exception as a pointer, so it can be logged after the handler has ended, where a
// coroutine may await again.
void logRevisionStoreFailure(const char *prefix, std::exception_ptr error)
{
    qDebug().noquote() << QString::fromLatin1(prefix) + describeError(error);
}

// Every document that reads as a revision; the others are logged and left out.
QList<OrderRevision> mapRevisionDocuments(const std::vector<cloud::DocumentSnapshot> &docs)
{
    QList<OrderRevision> revisions;
    for (const cloud::DocumentSnapshot &doc : docs) {
        // The try sits inside the loop so that one bad document costs only itself, not the rest of
        // the list.
        try {
            revisions.append(OrderRevision::fromDocument(doc));
        } catch (const std::exception &) {
            qDebug().noquote() << QStringLiteral("Unreadable order revision skipped: ") + doc.id() + QStringLiteral(": ")
                                      + describeError(std::current_exception());
        }
    }
    return revisions;
}

QList<OrderRevision> mapRevisionDocuments(const cloud::QuerySnapshot &snapshot)
{
    return mapRevisionDocuments(snapshot.docs());
}

// The sort is stable: revisions sharing a number keep the order in which the query delivered them.
QList<OrderRevision> revisionsByNumber(QList<OrderRevision> revisions)
{
    std::stable_sort(revisions.begin(), revisions.end(),
                     [](const OrderRevision &a, const OrderRevision &b) { return a.revisionNumber < b.revisionNumber; });
    return revisions;
}

// Must run inside a transaction: reading and raising the counter as one step is what keeps two
// devices from getting the same number. The read has to stay ahead of the write, as Firestore
// transactions demand. With a counter at 3 and a highest stored revision of 5 the result is max(3,
// 5) + 1 = 6, and 6 becomes the new counter.
QCoro::Task<qint64> reserveNumber(cloud::Transaction &transaction, cloud::DocumentReference counter, qint64 highestStored)
{
    const cloud::DocumentSnapshot stored = co_await transaction.get(counter);
    // A missing counter, or one whose field is no number, counts as 0, so an order without
    // revisions starts at 1.
    qint64 current = 0;
    if (stored.exists() && stored.get(kRevisionCounterCurrent).isNumber())
        current = stored.get(kRevisionCounterCurrent).toInteger();
    // Revisions stored by a device that did not keep the counter still hold their numbers.
    const qint64 next = std::max(current, highestStored) + 1;
    // Creates the counter on first use. The number is spent once the transaction commits, so a
    // revision that is never saved afterwards leaves a gap.
    transaction.set(counter, cloud::MapValue{{kRevisionCounterCurrent, cloud::Value(next)}});
    co_return next;
}

} // namespace

FirestoreOrderRevisionRepository::FirestoreOrderRevisionRepository(LocalOrderRevisionRepository local)
    : local_(std::move(local))
{
}

// Asked of the active scope at each call; a stored reference would go on pointing at the earlier
// scope after a change.
cloud::CollectionReference FirestoreOrderRevisionRepository::collection()
{
    return FirestoreScope::active().orderRevisionsCollection();
}

QCoro::Task<QList<OrderRevision>> FirestoreOrderRevisionRepository::getRevisionsByOrderId(QString orderId)
{
    co_await FirebaseConnectivityGuard::requireAccess();
    // caught() turns a failure into a value, because C++ forbids co_await inside a catch block and
    // the fallback below has to await. The id is copied here since the fallback still needs it.
    QCoro::Task<Caught<cloud::QuerySnapshot>> reading = caught(collection().whereEqualTo(kRevisionOrderId, orderId).get());
    Caught<cloud::QuerySnapshot> read = co_await std::move(reading);
    if (!read.error)
        co_return revisionsByNumber(mapRevisionDocuments(*read.value));
    // Checked before the fallback, so a refusal reaches the caller instead of being answered from
    // the device copy.
    if (isBackEndRefusal(read.error))
        std::rethrow_exception(read.error);
    logRevisionStoreFailure("Firestore order revision list failed: ", read.error);
    QCoro::Task<QList<OrderRevision>> cached = local_.getRevisionsByOrderId(std::move(orderId));
    co_return co_await std::move(cached);
}

QCoro::Task<std::optional<OrderRevision>> FirestoreOrderRevisionRepository::getRevisionById(QString id)
{
    co_await FirebaseConnectivityGuard::requireAccess();
    QCoro::Task<Caught<cloud::DocumentSnapshot>> reading = caught(collection().doc(id).get());
    Caught<cloud::DocumentSnapshot> read = co_await std::move(reading);
    // Gathers both kinds of failure, a read that failed and a document that doesn't read as a
    // revision, so they share the handling below the try block.
    std::exception_ptr failure = read.error;
    if (!failure) {
        // A missing document is a valid answer and doesn't lead to the device copy.
        if (!read.value->exists())
            co_return std::nullopt;
        try {
            co_return OrderRevision::fromDocument(*read.value);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    // Unlike the list, which rethrows a refusal, a single lookup reports it as no revision.
    if (isBackEndRefusal(failure))
        co_return std::nullopt;
    logRevisionStoreFailure("Firestore order revision lookup failed: ", failure);
    QCoro::Task<std::optional<OrderRevision>> cached = local_.getRevisionById(std::move(id));
    co_return co_await std::move(cached);
}

QCoro::Task<void> FirestoreOrderRevisionRepository::saveRevision(OrderRevision revision)
{
    co_await FirebaseWriteGuard::requireWriteAccess();
    // Goes first: if it throws, the device copy stays as it was and never holds a revision the
    // back end didn't take.
    co_await collection().doc(revision.id).set(revision.toFirestore());
    local_.storeCopy(revision);
}

// Reads the whole collection, with the same refusal and fallback rules as getRevisionsByOrderId
// but without sorting. The log prefix is kept as a bare pointer across suspension points, so
// callers must pass text that outlives the task, such as a string literal.
QCoro::Task<QList<OrderRevision>> FirestoreOrderRevisionRepository::readAll(const char *failureLog)
{
    co_await FirebaseConnectivityGuard::requireAccess();
    QCoro::Task<Caught<cloud::QuerySnapshot>> reading = caught(collection().get());
    Caught<cloud::QuerySnapshot> read = co_await std::move(reading);
    if (!read.error)
        co_return mapRevisionDocuments(*read.value);
    if (isBackEndRefusal(read.error))
        std::rethrow_exception(read.error);
    logRevisionStoreFailure(failureLog, read.error);
    co_return local_.loadAll().values();
}

QCoro::Task<QSet<QString>> FirestoreOrderRevisionRepository::getPendingRevisionOrderIds()
{
    QCoro::Task<QList<OrderRevision>> reading = readAll("Firestore pending revision lookup failed: ");
    co_return OrderRevisionBadgeSets::fromRevisions(co_await std::move(reading)).pendingOrderIds;
}

QCoro::Task<OrderRevisionBadgeSets> FirestoreOrderRevisionRepository::getRevisionBadgeSets()
{
    QCoro::Task<QList<OrderRevision>> reading = readAll("Firestore revision badge sets lookup failed: ");
    co_return OrderRevisionBadgeSets::fromRevisions(co_await std::move(reading));
}

// Takes the highest number among the order's stored revisions, then lets reserveNumber weigh it
// against the counter. A failure at either step reaches the caller, and no number is handed out.
QCoro::Task<qint64> FirestoreOrderRevisionRepository::allocateNextRevisionNumber(QString orderId)
{
    co_await FirebaseWriteGuard::requireWriteAccess();
    // Read from the back end, never from this device: a guess could hand out a taken number.
    const cloud::QuerySnapshot stored = co_await collection().whereEqualTo(kRevisionOrderId, orderId).get();
    qint64 highest = 0;
    // Looks at the raw field instead of mapping the documents, so a revision that
    // mapRevisionDocuments would skip as unreadable still blocks its number.
    for (const cloud::DocumentSnapshot &doc : stored.docs()) {
        const cloud::Value number = doc.get(QStringLiteral("revisionNumber"));
        if (number.isNumber())
            highest = std::max(highest, number.toInteger());
    }
    const cloud::DocumentReference counter =
        FirestoreScope::active().productRootDocument().collection(QString::fromLatin1(kCountersCollection)).doc(orderId);
    const cloud::DocumentStore firestore = FirebaseService::instance().firestore();
    // The lambda is no coroutine itself: it passes copies of the counter reference and the highest
    // number into reserveNumber's own frame, so they stay valid while that is suspended.
    QCoro::Task<qint64> reserving = firestore.runTransaction<qint64>(
        [counter, highest](cloud::Transaction &transaction) -> QCoro::Task<qint64> { return reserveNumber(transaction, counter, highest); });
    co_return co_await std::move(reserving);
}

// Changes one field and leaves the rest of the document alone. An update of a missing document
// fails, and the device copy is then not touched.
QCoro::Task<void> FirestoreOrderRevisionRepository::updateOperationalCostInclVat(QString revisionId, double operationalCostInclVat)
{
    co_await FirebaseWriteGuard::requireWriteAccess();
    cloud::MapValue fields;
    fields.emplace(kOperationalCostInclVat, cloud::Value(operationalCostInclVat));
    co_await collection().doc(revisionId).update(std::move(fields));
    const QMap<QString, OrderRevision> cached = local_.loadAll();
    const auto found = cached.constFind(revisionId);
    // A revision this device doesn't hold is not added, since only its id and cost are known here.
    if (found == cached.cend())
        co_return;
    OrderRevisionCopyWith changes;
    changes.operationalCostInclVat = operationalCostInclVat;
    local_.storeCopy(found->copyWith(changes));
}

// The sets are computed anew from the full snapshot at each change, so onSets gets complete sets,
// not differences.
OrderWatch FirestoreOrderRevisionRepository::watchRevisionBadgeSets(BadgeSetsCallback onSets, ErrorCallback onError)
{
    // The firm's paths are taken once the back end may be listened to, as a read takes them.
    return startListenerWatch<cloud::QuerySnapshot>(
        [](auto onNext, auto onFailure) { return collection().addSnapshotListener(std::move(onNext), std::move(onFailure)); },
        [onSets = std::move(onSets)](const cloud::QuerySnapshot &snapshot) {
            if (onSets)
                onSets(OrderRevisionBadgeSets::fromRevisions(mapRevisionDocuments(snapshot)));
        },
        std::move(onError));
}

OrderWatch FirestoreOrderRevisionRepository::watchRevisionsOfOrder(QString orderId, RevisionsCallback onRevisions,
                                                                  ErrorCallback onError)
{
    // The id is captured by value because the listener may be attached after this function has
    // returned.
    return startListenerWatch<cloud::QuerySnapshot>(
        [orderId](auto onNext, auto onFailure) {
            return collection().whereEqualTo(kRevisionOrderId, orderId).addSnapshotListener(std::move(onNext), std::move(onFailure));
        },
        [onRevisions = std::move(onRevisions)](const cloud::QuerySnapshot &snapshot) {
            if (onRevisions)
                onRevisions(revisionsByNumber(mapRevisionDocuments(snapshot)));
        },
        std::move(onError));
}

// Covers only the given orders, through IdGroupWatch, which builds its queries from groups of ids
// with the function passed here.
OrderWatch FirestoreOrderRevisionRepository::watchRevisionBadgeSetsOf(QStringList orderIds, BadgeSetsCallback onSets, ErrorCallback onError)
{
    const std::shared_ptr<core::IdGroupWatch> watch = core::IdGroupWatch::start(
        std::move(orderIds), [](const cloud::ArrayValue &ids) { return collection().whereIn(kRevisionOrderId, ids); },
        [onSets](const std::vector<cloud::DocumentSnapshot> &docs) {
            if (onSets)
                onSets(OrderRevisionBadgeSets::fromRevisions(mapRevisionDocuments(docs)));
        },
        [onError](std::exception_ptr error) {
            if (onError)
                onError(error, true);
        });
    // Shared by the returned watch and its stop function, so both see the same state. The stop
    // function also holds the group watch and thereby keeps it alive. The flag is cleared before
    // the group watch is stopped.
    auto active = std::make_shared<bool>(true);
    return OrderWatch(
        [watch, active] {
            *active = false;
            watch->stop();
        },
        active);
}

// All or nothing: a failing group query throws to the caller, with neither partial sets nor the
// device copy as an answer. An empty id list runs no query.
QCoro::Task<OrderRevisionBadgeSets> FirestoreOrderRevisionRepository::getRevisionBadgeSetsOf(QStringList orderIds)
{
    co_await FirebaseConnectivityGuard::requireAccess();
    // A repeated id could land in two groups and bring its revisions in twice.
    orderIds.removeDuplicates();
    QList<OrderRevision> revisions;
    // A whereIn query accepts a limited number of values, so the ids are split. If the limit were
    // 30, 65 ids would make groups of 30, 30 and 5, as mid() stops at the end of the list.
    for (qsizetype start = 0; start < orderIds.size(); start += cloud::documents::kMaxDisjunctionValues) {
        cloud::ArrayValue group;
        for (const QString &id : orderIds.mid(start, cloud::documents::kMaxDisjunctionValues))
            group.emplace_back(id);
        const cloud::QuerySnapshot stored = co_await collection().whereIn(kRevisionOrderId, group).get();
        revisions += mapRevisionDocuments(stored);
    }
    co_return OrderRevisionBadgeSets::fromRevisions(revisions);
}

} // namespace features::orders
