/*
 * Makes orders from an offer on the back end, for the units that no order holds yet. The handler
 * reads the whole request, checks the caller's right, its sight of the offer and pending discount
 * requests, and then starts a transaction. Each attempt reads the offer and a marker document kept
 * for that offer, finds the occupied units, and commits the new orders, missing contact details
 * and the raised marker together. The marker makes simultaneous creations collide, because the
 * orders themselves are found by queries that run outside the transaction. The static methods at
 * the end are the client's side of the call.
 */
#include "features/orders/backend/order_creation_functions.h"

#include "cloud/back_end_exception.h"
#include "cloud/documents/collection_reference.h"
#include "cloud/documents/document_snapshot.h"
#include "cloud/documents/query_snapshot.h"
#include "cloud/documents/resource_path.h"
#include "cloud/documents/transaction.h"
#include "cloud/functions/functions_constants.h"
#include "core/utils/app_clock.h"
#include "features/auth/domain/app_user.h"
#include "features/orders/backend/order_function_caller.h"
#include "features/orders/domain/order_json.h"
#include "features/orders/domain/rules/order_create_contact_policy.h"
#include "features/orders/domain/rules/order_from_offer_builder.h"
#include "features/orders/domain/rules/order_offer_unit_availability.h"
#include "features/orders/domain/rules/order_visibility.h"

#include <algorithm>

namespace features::orders {

namespace {

// Some of these keys are also stored field names: the offer id filters the discount requests, and
// the contact keys are written into the offer document. Renaming one changes more than the call's
// format.
const QString kOfferId = QStringLiteral("offerId");
const QString kContactName = QStringLiteral("contactName");
const QString kContactPhone = QStringLiteral("contactPhone");
const QString kPriority = QStringLiteral("priority");
const QString kSpecialNotes = QStringLiteral("specialNotes");
const QString kOrders = QStringLiteral("orders");
const QString kTakenUnitIndices = QStringLiteral("takenUnitIndices");

[[noreturn]] void fail(const char *code, const QString &message)
{
    throw cloud::BackEndException(QString::fromLatin1(cloud::functions::kPlugin), QString::fromLatin1(code), message);
}

// A missing key and a value of another type both read as empty text; whether that is acceptable is
// left to the caller of this function.
QString textArgument(const cloud::MapValue &data, const QString &key)
{
    const auto it = data.find(key);
    return it != data.end() && it->second.isString() ? it->second.toString() : QString();
}

OrderPriority priorityArgument(const cloud::MapValue &data)
{
    // The text must equal a stored priority value exactly, as nothing is trimmed here. Unknown
    // text is refused and does not fall back to normal.
    const QString stored = textArgument(data, kPriority);
    for (const OrderPriority priority : OrderPriorityStorage::values()) {
        if (OrderPriorityStorage::storageValue(priority) == stored)
            return priority;
    }
    fail(cloud::codes::kInvalidArgument, QStringLiteral("No such priority."));
}

// Everything a client may ask for, read before anything is looked up.
struct Ask {
    QString offerId;
    QString contactName;
    QString contactPhone;
    // Only a starting value: readAsk() either replaces it with the requested priority or throws.
    OrderPriority priority = OrderPriority::normal;
    QString specialNotes;
};

Ask readAsk(const cloud::MapValue &data)
{
    Ask ask;
    ask.offerId = textArgument(data, kOfferId).trimmed();
    if (ask.offerId.isEmpty())
        fail(cloud::codes::kInvalidArgument, QStringLiteral("An offer id is needed."));
    // The id is later joined into document paths as plain text, so it has to be a valid single id
    // before any path is built.
    try {
        cloud::ResourcePath::validateId(ask.offerId);
    } catch (const cloud::BackEndException &) {
        fail(cloud::codes::kInvalidArgument, QStringLiteral("No offer has this id."));
    }
    // Trimming makes a name or phone of spaces count as missing. Whether either is needed depends
    // on the offer, so that test waits until the transaction has read it.
    ask.contactName = textArgument(data, kContactName).trimmed();
    ask.contactPhone = textArgument(data, kContactPhone).trimmed();
    ask.priority = priorityArgument(data);
    ask.specialNotes = textArgument(data, kSpecialNotes);
    // The notes are measured as sent, spaces included, in QString's UTF-16 units. A text of
    // exactly the maximum length still passes.
    if (ask.specialNotes.size() > OrderFromOfferBuilder::kMaxSpecialNotesLength)
        fail(cloud::codes::kInvalidArgument, QStringLiteral("The special notes are too long."));
    return ask;
}

QList<Order> ordersOf(const cloud::QuerySnapshot &snapshot)
{
    QList<Order> orders;
    for (const cloud::DocumentSnapshot &doc : snapshot.docs()) {
        try {
            orders << OrderJson::fromDocument(doc);
        } catch (const std::exception &) {
            // A document that does not read as an order still holds its unit while it says so.
            Order unreadable;
            unreadable.id = doc.id();
            // A document with unit index 3 holds unit 3; one whose index is missing or not a
            // number is counted as holding unit 1.
            const cloud::Value unit = doc.get(QStringLiteral("sourceOfferUnitIndex"));
            unreadable.sourceOfferUnitIndex = unit.isNumber() ? unit.toInteger() : 1;
            unreadable.status = OrderStatusStorage::fromStorageValue(
                doc.get(QStringLiteral("status")).isString() ? std::optional<QString>(doc.get(QStringLiteral("status")).toString())
                                                              : std::nullopt);
            orders << unreadable;
        }
    }
    return orders;
}

struct Made {
    // The orders made by this attempt, and the units that were occupied before it. The units of
    // the new orders are not among the taken ones.
    QList<Order> orders;
    QList<qint64> taken;
};

// One attempt. The marker is read and rewritten by every creation of the offer, so two at once
// cannot both commit: the second runs again and finds the first one's orders.
QCoro::Task<Made> stageCreation(cloud::Transaction &tx, cloud::DocumentStore store, QString root, Ask ask, QString uid)
{
    const cloud::DocumentReference offerRef = store.doc(root + QStringLiteral("/offers/") + ask.offerId);
    const cloud::DocumentReference marker = store.doc(root + QLatin1Char('/') + OrderCreationFunctions::kMarkersCollection
                                                      + QLatin1Char('/') + ask.offerId);
    // The marker must be read before the order queries below. A creation that commits before this
    // read has its orders found by the queries; one that commits after it changes the marker and
    // makes this attempt run again. Reading the marker last would leave a gap between the two.
    const cloud::DocumentSnapshot storedOffer = co_await tx.get(offerRef);
    const cloud::DocumentSnapshot storedMarker = co_await tx.get(marker);
    if (!storedOffer.exists())
        fail(cloud::codes::kNotFound, QStringLiteral("No such offer."));
    offers::Offer offer;
    try {
        offer = offers::Offer::fromDocument(storedOffer);
    } catch (const std::exception &) {
        fail(cloud::codes::kFailedPrecondition, QStringLiteral("The offer cannot be read."));
    }
    // Revision offers change existing orders through their own approval, so they are refused as a
    // source of new ones.
    if (offer.isRevision)
        fail(cloud::codes::kFailedPrecondition, QStringLiteral("Orders are not made from a revision offer."));

    const cloud::CollectionReference orders = store.collection(root + QStringLiteral("/orders"));
    // An order can point to the offer as its source or as its active source, and either link
    // counts for occupancy. An order found by both queries is merged by id and counts once.
    const cloud::Query sourceQuery = orders.whereEqualTo(QStringLiteral("sourceOfferId"), cloud::Value(ask.offerId));
    const cloud::Query activeQuery = orders.whereEqualTo(QStringLiteral("activeSourceOfferId"), cloud::Value(ask.offerId));
    QCoro::Task<cloud::QuerySnapshot> readingSource = sourceQuery.get();
    const cloud::QuerySnapshot bySource = co_await std::move(readingSource);
    QCoro::Task<cloud::QuerySnapshot> readingActive = activeQuery.get();
    const cloud::QuerySnapshot byActive = co_await std::move(readingActive);
    const QList<Order> occupancy = OrderOfferUnitAvailability::mergeById(ordersOf(bySource), ordersOf(byActive));

    Made made;
    // The indices are sorted so that the answer lists them in ascending order, for instance 1, 3
    // and not 3, 1.
    made.taken = OrderOfferUnitAvailability::occupiedUnitIndices(occupancy).values();
    std::sort(made.taken.begin(), made.taken.end());

    // Both needs are worked out from the offer as stored and kept, because the merged copy no
    // longer shows which details were missing, and the write below depends on that.
    const bool needsName = OrderCreateContactPolicy::needsContactName(offer);
    const bool needsPhone = OrderCreateContactPolicy::needsContactPhone(offer);
    // Only a detail the offer lacks is demanded: if just the phone is missing, an empty name in
    // the request is accepted.
    if ((needsName && ask.contactName.isEmpty()) || (needsPhone && ask.contactPhone.isEmpty()))
        fail(cloud::codes::kInvalidArgument, QStringLiteral("The offer's contact name and phone are needed."));
    const offers::Offer completed = OrderCreateContactPolicy::mergeContactDetails(ask.contactName, ask.contactPhone, offer);

    // The time is taken inside the attempt, so an attempt that runs again stamps its orders with
    // its own time.
    const cloud::Timestamp now = cloud::Timestamp::fromMicrosecondsSinceEpoch(core::AppClock::instance().nowMicroseconds());
    made.orders = OrderFromOfferBuilder::build(occupancy, completed, ask.priority, ask.specialNotes, uid, now);
    // With no order to make, the attempt ends without a write: offer and marker stay as they are,
    // and the answer still names the taken units.
    if (made.orders.isEmpty())
        co_return made;

    // Only the details that were missing are written back. A name sent for an offer that already
    // has one does not enter this update.
    if (needsName || needsPhone) {
        cloud::MapValue contact;
        if (needsName)
            contact[kContactName] = cloud::Value(completed.contactName);
        if (needsPhone)
            contact[kContactPhone] = cloud::Value(completed.contactPhone);
        tx.update(offerRef, contact);
    }
    for (const Order &order : made.orders)
        tx.set(orders.doc(order.id), OrderJson::toFirestore(order));
    // A marker that is missing, or has no numeric count, counts as 0, so the first creation stores
    // 1 and one that finds 4 stores 5. The rewrite itself is what matters, as it makes a
    // simultaneous creation lose.
    const qint64 count = storedMarker.exists() && storedMarker.get(QStringLiteral("count")).isNumber()
        ? storedMarker.get(QStringLiteral("count")).toInteger()
        : 0;
    cloud::MapValue markerData;
    markerData[QStringLiteral("count")] = cloud::Value(count + 1);
    markerData[QStringLiteral("lastCreatedByUserId")] = cloud::Value(uid);
    // Set without merge, so the marker holds exactly these two fields afterwards.
    tx.set(marker, markerData);
    co_return made;
}

// Each order gets its id as an extra field, because readAnswer() skips an order without one.
cloud::MapValue answerOf(const Made &made)
{
    cloud::ArrayValue orders;
    for (const Order &order : made.orders) {
        cloud::MapValue document = OrderJson::toFirestore(order);
        document[QStringLiteral("id")] = cloud::Value(order.id);
        orders.emplace_back(std::move(document));
    }
    cloud::ArrayValue taken;
    for (const qint64 unit : made.taken)
        taken.emplace_back(unit);
    cloud::MapValue answer;
    answer[kOrders] = cloud::Value(std::move(orders));
    answer[kTakenUnitIndices] = cloud::Value(std::move(taken));
    return answer;
}

QCoro::Task<cloud::MapValue> createOrdersFromOffer(cloud::CallableRequest request)
{
    // The whole request is checked before the first co_await, so a malformed one is refused
    // without a lookup.
    const Ask ask = readAsk(request.data);
    QCoro::Task<OrderFunctionCaller> identifying = OrderFunctionCaller::of(request);
    const OrderFunctionCaller identified = co_await std::move(identifying);
    const QString root = identified.paths(request.store).productRootDocument().path();
    const auth::AppUser caller = identified.user;
    // The right to create orders is tested before the offer is read, so a caller without it learns
    // nothing about whether the offer exists.
    if (!OrderVisibility::canCreateOrder(caller))
        fail(cloud::codes::kPermissionDenied, QStringLiteral("The caller may not create orders."));

    // Read as the caller: an offer it may not see is refused by the rules before anything else.
    QCoro::Task<cloud::DocumentSnapshot> seeing = request.callerStore.doc(root + QStringLiteral("/offers/") + ask.offerId).get();
    const cloud::DocumentSnapshot seen = co_await std::move(seeing);
    if (!seen.exists())
        fail(cloud::codes::kNotFound, QStringLiteral("No such offer."));

    // A single pending request for the offer is enough to stop the creation; requests with any
    // other status are filtered out.
    const cloud::Query pending = request.store.collection(root + QStringLiteral("/discount_requests"))
                                     .whereEqualTo(kOfferId, cloud::Value(ask.offerId))
                                     .whereEqualTo(QStringLiteral("status"), cloud::Value(QStringLiteral("pending")));
    QCoro::Task<cloud::QuerySnapshot> asking = pending.get();
    const cloud::QuerySnapshot requests = co_await std::move(asking);
    if (!requests.docs().empty())
        fail(cloud::codes::kFailedPrecondition, QStringLiteral("A discount request of the offer is pending."));

    const cloud::DocumentStore store = request.store;
    const QString uid = request.caller.uid;
    // The lambda keeps copies and passes them by value, so each attempt's coroutine owns its input
    // and starts from the same request. Every attempt also builds a new Made, so orders of a lost
    // attempt never reach the answer. The 10 is the attempt limit.
    QCoro::Task<Made> committed = store.runTransaction<Made>(
        [store, root, ask, uid](cloud::Transaction &tx) { return stageCreation(tx, store, root, ask, uid); }, 10);
    const Made made = co_await std::move(committed);
    const cloud::MapValue answer = answerOf(made);
    co_return answer;
}

} // namespace

void OrderCreationFunctions::registerIn(cloud::FunctionRegistry &registry)
{
    registry.registerCallable(kCreateOrdersFromOffer, createOrdersFromOffer);
}

// Of the offer only the id is sent; the back end reads the rest from its own stored copy. The
// notes go out untrimmed, as their length is checked in that form.
cloud::MapValue OrderCreationFunctions::requestData(const OrderCreationRequest &request)
{
    cloud::MapValue data;
    data[kOfferId] = cloud::Value(request.offer.id);
    data[kContactName] = cloud::Value(request.contactName.trimmed());
    data[kContactPhone] = cloud::Value(request.contactPhone.trimmed());
    data[kPriority] = cloud::Value(OrderPriorityStorage::storageValue(request.priority));
    data[kSpecialNotes] = cloud::Value(request.specialNotes);
    return data;
}

// Entries of an unexpected type are skipped, so a damaged answer gives a shorter outcome. No
// created orders together with some taken units is a normal result: the call succeeded but had
// nothing to make.
OrderCreationOutcome OrderCreationFunctions::readAnswer(const cloud::MapValue &answer)
{
    OrderCreationOutcome outcome;
    const auto orders = answer.find(kOrders);
    if (orders != answer.end() && orders->second.isArray()) {
        for (const cloud::Value &entry : orders->second.toArray()) {
            if (!entry.isMap())
                continue;
            const cloud::MapValue document = entry.toMap();
            const auto id = document.find(QStringLiteral("id"));
            if (id == document.end() || !id->second.isString())
                continue;
            outcome.created << OrderJson::fromFirestore(id->second.toString(), document);
        }
    }
    const auto taken = answer.find(kTakenUnitIndices);
    if (taken != answer.end() && taken->second.isArray()) {
        for (const cloud::Value &entry : taken->second.toArray()) {
            if (entry.isNumber())
                outcome.takenUnitIndices << entry.toInteger();
        }
    }
    return outcome;
}

} // namespace features::orders
