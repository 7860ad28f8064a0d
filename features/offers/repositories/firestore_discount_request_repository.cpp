/*
 * Keeps discount requests in Firestore and mirrors them in a local repository. The lookups by id
 * or offer and the firm-wide badge read first check connectivity, then ask the server, refresh the
 * local copy and fall back to it when that fails. Writes check write access first and touch the
 * local copy only after the remote write has succeeded. The watches share a flag between their
 * handle and their listeners, so clearing it on either side silences the callbacks.
 */
#include "features/offers/repositories/firestore_discount_request_repository.h"
#include "features/features_namespace.h"

#include "cloud/back_end_exception.h"
#include "cloud/documents/document_reference.h"
#include "cloud/documents/get_options.h"
#include "cloud/documents/listener_registration.h"
#include "cloud/documents/query_snapshot.h"
#include "cloud/documents/document_store.h"
#include "cloud/documents/transaction.h"
#include "core/firebase/firebase_service.h"
#include "core/firebase/firestore_scope.h"
#include "core/firebase/id_group_watch.h"
#include "core/services/firebase_connectivity_guard.h"
#include "core/services/firebase_write_guard.h"
#include "core/utils/caught.h"
#include "core/utils/detached_task.h"
#include "core/utils/error_description.h"
#include "core/utils/format_exception.h"
#include "core/utils/invalid_argument_error.h"
#include "features/auth/controllers/auth_controller.h"
#include "features/offers/repositories/repository_listener_watch.h"
#include "features/offers/utils/discount_request_list_badge_resolver.h"
#include "features/offers/utils/discount_request_query_scope.h"
#include "features/offers/domain/offer_visibility.h"

#include <QDebug>
#include <QJsonArray>

#include <algorithm>

namespace features::offers {

namespace {

const QString kOfferId = QStringLiteral("offerId");
const QString kStatus = QStringLiteral("status");
const QString kRequestedByUserId = QStringLiteral("requestedByUserId");
const QString kRequestedAt = QStringLiteral("requestedAt");
const QString kCompletedAt = QStringLiteral("completedAt");
const QString kCompletedByUserId = QStringLiteral("completedByUserId");
const QString kRejectedAt = QStringLiteral("rejectedAt");
const QString kRejectedByUserId = QStringLiteral("rejectedByUserId");
const QString kRejectionReason = QStringLiteral("rejectionReason");

// Asks for the server's answer instead of the client library's cache, so that being offline shows
// up as an error and the callers can turn to the local repository.
const cloud::GetOptions kFromServer{cloud::Source::Server};

// Looked up on each call and not stored, so a query always starts from the scope that is active at
// that moment.
cloud::CollectionReference collection()
{
    return FirestoreScope::active().discountRequestsCollection();
}

// A request carries its requester's reason: managers and the root read every request of the firm,
// anyone else only its own, and the back end admits only a query that says so. Without the
// signed-in user's record at hand (a sign-in still under way) it is not known which applies: the
// whole query is asked first and, refused, the one that names the caller.
QCoro::Task<cloud::QuerySnapshot> getReadable(cloud::Query query)
{
    const std::optional<auth::AppUser> user = auth::AuthController::instance().currentUser();
    const std::optional<QString> requester = OfferOwnerIdentity::currentOwnerId(user);
    const bool ownOnly = DiscountRequestQueryScope::requesterFilterUserId(user).has_value();
    std::optional<cloud::QuerySnapshot> snapshot;
    if (!ownOnly) {
        try {
            snapshot = co_await query.get(kFromServer);
        } catch (const cloud::BackEndException &e) {
            // Only a permission denial, met without a user record but with a known owner id, leads
            // on to the narrower query. Any other failure goes to the caller.
            if (user || e.code() != QLatin1String(cloud::codes::kPermissionDenied) || !requester)
                throw;
        }
    }
    if (!snapshot) {
        // The owner id names the caller when there is one; the record's own id is the second
        // choice.
        const cloud::Query own = query.whereEqualTo(kRequestedByUserId, requester.value_or(user ? user->id() : QString()));
        snapshot = co_await own.get(kFromServer);
    }
    co_return std::move(*snapshot);
}

void logFailure(const char *prefix, std::exception_ptr error)
{
    qDebug().noquote() << QString::fromLatin1(prefix) + describeError(error);
}

cloud::Value fromJsonValue(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool: return cloud::Value(value.toBool());
    case QJsonValue::String: return cloud::Value(value.toString());
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // JSON knows one number type, so a whole number is turned back into an integer: 5.0 is
        // stored as 5, while 12.5 stays a double.
        if (number == double(qint64(number)))
            return cloud::Value(qint64(number));
        return cloud::Value(number);
    }
    // Arrays and objects end here as well and are stored as null, just like a JSON null.
    default: return cloud::Value(nullptr);
    }
}

QJsonValue toJsonValue(const cloud::Value &value)
{
    if (value.isString())
        return value.toString();
    if (value.isBoolean())
        return value.toBool();
    if (value.isInteger())
        return value.toInteger();
    if (value.isDouble())
        return value.toDouble();
    if (value.isNull())
        return QJsonValue(QJsonValue::Null);
    // Takes the remaining types, timestamps among them; mapRequestDocument() afterwards overwrites
    // the date fields with decodeDate()'s text.
    return QJsonValue::fromVariant(value.toVariant());
}

// A Timestamp is the local date-time's text; a text stays as it is.
QString decodeDate(const cloud::Value *value)
{
    if (value && value->isTimestamp())
        return DiscountRequest::formatDate(value->toTimestamp());
    if (value && value->isString())
        return value->toString();
    // A missing value throws just as one of the wrong type does, so an optional date has to be
    // checked before the call.
    throw FormatException(QStringLiteral("Unsupported discount request date value: ")
                          + (value ? value->toDebugString() : QStringLiteral("null")));
}

cloud::ArrayValue listBadgeStatuses()
{
    return {cloud::Value(DiscountRequestStatusStorage::storageValue(DiscountRequestStatus::pending)),
            cloud::Value(DiscountRequestStatusStorage::storageValue(DiscountRequestStatus::completed)),
            cloud::Value(DiscountRequestStatusStorage::storageValue(DiscountRequestStatus::rejected))};
}

// A missing or empty requester id means no filter by requester. Requests whose status is not in
// listBadgeStatuses() do not come back at all.
cloud::Query listBadgeQuery(const std::optional<QString> &requesterUserId)
{
    cloud::Query query = collection().whereIn(kStatus, listBadgeStatuses());
    if (requesterUserId && !requesterUserId->isEmpty())
        query = query.whereEqualTo(kRequestedByUserId, *requesterUserId);
    return query;
}

// One document that cannot be mapped throws and fails the whole batch; no partial list is
// returned.
QList<DiscountRequest> mapDocuments(const cloud::QuerySnapshot &snapshot)
{
    QList<DiscountRequest> requests;
    for (const cloud::DocumentSnapshot &document : snapshot.docs())
        requests.append(FirestoreDiscountRequestRepository::mapRequestDocument(document));
    return requests;
}

// Takes everything by value: the transaction may run it again after the caller's frame moved on.
QCoro::Task<bool> stagePatchIfPending(cloud::Transaction &transaction, cloud::DocumentReference document, cloud::MapValue patch)
{
    // Reading through the transaction ties the check to the write: if the document changes before
    // the commit, Firestore does not commit on the outdated read.
    const cloud::DocumentSnapshot stored = co_await transaction.get(document);
    if (!stored.exists())
        co_return false;
    const cloud::Value status = stored.get(kStatus);
    // A status that is not text is handed on as absent, which leaves the choice of status to
    // fromStorageValue().
    const DiscountRequestStatus current =
        DiscountRequestStatusStorage::fromStorageValue(status.isString() ? std::optional<QString>(status.toString()) : std::nullopt);
    if (current != DiscountRequestStatus::pending)
        co_return false;
    transaction.update(document, patch);
    co_return true;
}

} // namespace

// Held by shared pointer because running reads and listeners keep their own reference and may
// outlast this repository.
FirestoreDiscountRequestRepository::FirestoreDiscountRequestRepository(LocalDiscountRequestRepository local)
    : local_(std::make_shared<LocalDiscountRequestRepository>(std::move(local)))
{
}

// Starts from the request's JSON and then replaces the dates with date-time values. The
// replacement uses operator[] because emplace() would keep the JSON value already present under
// that key.
cloud::MapValue FirestoreDiscountRequestRepository::encodeRequest(const DiscountRequest &request)
{
    const QJsonObject json = request.toJson();
    cloud::MapValue document;
    for (auto it = json.begin(); it != json.end(); ++it)
        document.emplace(it.key(), fromJsonValue(it.value()));
    document[kRequestedAt] = cloud::Value(request.requestedAt);
    if (request.completedAt)
        document[kCompletedAt] = cloud::Value(*request.completedAt);
    if (request.rejectedAt)
        document[kRejectedAt] = cloud::Value(*request.rejectedAt);
    return document;
}

// Returns only the fields that an answer or a withdrawal changes, and nothing for a pending
// request; saveRequest() and saveRequestIfPending() both use that distinction. A completed
// request, for example, yields its status plus completedAt and completedByUserId where they are
// set.
std::optional<cloud::MapValue> FirestoreDiscountRequestRepository::encodeLifecyclePatch(const DiscountRequest &request)
{
    if (request.status == DiscountRequestStatus::pending)
        return std::nullopt;
    cloud::MapValue patch;
    patch.emplace(kStatus, cloud::Value(DiscountRequestStatusStorage::storageValue(request.status)));
    switch (request.status) {
    case DiscountRequestStatus::completed:
        if (request.completedAt)
            patch.emplace(kCompletedAt, cloud::Value(*request.completedAt));
        if (request.completedByUserId)
            patch.emplace(kCompletedByUserId, cloud::Value(*request.completedByUserId));
        break;
    case DiscountRequestStatus::rejected: {
        if (request.rejectedAt)
            patch.emplace(kRejectedAt, cloud::Value(*request.rejectedAt));
        if (request.rejectedByUserId)
            patch.emplace(kRejectedByUserId, cloud::Value(*request.rejectedByUserId));
        // A reason made only of spaces is treated as none and its field is left out of the patch.
        const QString reason = request.rejectionReason.value_or(QString()).trimmed();
        if (!reason.isEmpty())
            patch.emplace(kRejectionReason, cloud::Value(reason));
        break;
    }
    // Any other status that is not pending is written as the status alone.
    default: break;
    }
    return patch;
}

// Converts the fields to JSON, corrects the id and the dates, and leaves the rest to
// DiscountRequest::fromJson(). A document that does not exist has no fields and therefore throws
// when requestedAt is decoded.
DiscountRequest FirestoreDiscountRequestRepository::mapRequestDocument(const cloud::DocumentSnapshot &document)
{
    const cloud::MapValue data = document.exists() ? document.data() : cloud::MapValue();
    QJsonObject json;
    for (const auto &[key, value] : data)
        json.insert(key, toJsonValue(value));
    // The document's own id replaces any "id" field stored inside it.
    json.insert(QStringLiteral("id"), document.id());
    const auto find = [&data](const QString &key) -> const cloud::Value * {
        const auto it = data.find(key);
        return it == data.end() ? nullptr : &it->second;
    };
    // This date is mandatory, and a document without it is rejected with a FormatException.
    json.insert(kRequestedAt, decodeDate(find(kRequestedAt)));
    for (const QString &key : {kCompletedAt, kRejectedAt}) {
        const cloud::Value *value = find(key);
        // The completion and rejection dates may be missing or null; they are decoded only when a
        // value is there, as decodeDate() would throw otherwise.
        if (value && !value->isNull())
            json.insert(key, decodeDate(value));
    }
    return DiscountRequest::fromJson(json);
}

QCoro::Task<void> FirestoreDiscountRequestRepository::saveRequest(DiscountRequest request)
{
    co_await FirebaseWriteGuard::requireWriteAccess();
    const cloud::DocumentReference document = collection().doc(request.id);
    // An answered or withdrawn request updates only its lifecycle fields, and Firestore refuses an
    // update of a document that is not there. A pending request is written whole and replaces
    // whatever is stored under its id.
    if (std::optional<cloud::MapValue> patch = encodeLifecyclePatch(request))
        co_await document.update(std::move(*patch));
    else
        co_await document.set(encodeRequest(request));
    // Runs after the remote write, so a write that throws leaves the local copy as it was. The
    // request is moved here because nothing needs it afterwards.
    QCoro::Task<void> caching = local_->saveRequest(std::move(request));
    co_await std::move(caching);
}

QCoro::Task<bool> FirestoreDiscountRequestRepository::saveRequestIfPending(DiscountRequest request)
{
    // Checked before the access guard and the transaction, so a pending request is turned down
    // without any remote call.
    std::optional<cloud::MapValue> patch = encodeLifecyclePatch(request);
    if (!patch)
        throw InvalidArgumentError(QStringLiteral("request"), QStringLiteral("A pending request is not an answer."));
    co_await FirebaseWriteGuard::requireWriteAccess();
    const cloud::DocumentReference document = collection().doc(request.id);
    const cloud::DocumentStore firestore = FirebaseService::instance().firestore();
    // If two people answer the same request, the first commit wins: the second transaction reads a
    // status that is no longer pending, writes nothing and gives false.
    QCoro::Task<bool> committed = firestore.runTransaction<bool>(
        [document, patch = std::move(*patch)](cloud::Transaction &transaction) -> QCoro::Task<bool> {
            return stagePatchIfPending(transaction, document, patch);
        });
    const bool written = co_await std::move(committed);
    // An answer that was not written must not reach the local copy either.
    if (!written)
        co_return false;
    QCoro::Task<void> caching = local_->saveRequest(std::move(request));
    co_await std::move(caching);
    co_return true;
}

QCoro::Task<std::optional<DiscountRequest>> FirestoreDiscountRequestRepository::getRequestById(QString id)
{
    // Stands outside caught(), so a refusal by the guard goes to the caller and is not answered
    // from the local copy.
    co_await FirebaseConnectivityGuard::requireAccess();
    // caught() hands an exception back as a value, because C++ does not allow co_await inside a
    // catch block and the fallback has to await the local read. Mapping and caching run inside it
    // too, so a failure there also leads to the fallback. The id is copied in, as the fallback
    // still needs it.
    QCoro::Task<Caught<std::optional<DiscountRequest>>> reading =
        caught([](QString id, std::shared_ptr<LocalDiscountRequestRepository> local) -> QCoro::Task<std::optional<DiscountRequest>> {
            const cloud::DocumentSnapshot document = co_await collection().doc(id).get(kFromServer);
            // A document missing on the server is a valid answer, so the local copy is not
            // consulted.
            if (!document.exists())
                co_return std::nullopt;
            DiscountRequest request = mapRequestDocument(document);
            QCoro::Task<void> caching = local->saveRequest(request);
            co_await std::move(caching);
            co_return request;
        }(id, local_));
    Caught<std::optional<DiscountRequest>> read = co_await std::move(reading);
    if (!read.error)
        co_return std::move(*read.value);
    logFailure("Firestore discount request lookup failed: ", read.error);
    QCoro::Task<std::optional<DiscountRequest>> cached = local_->getRequestById(std::move(id));
    co_return co_await std::move(cached);
}

QCoro::Task<QList<DiscountRequest>> FirestoreDiscountRequestRepository::getRequestsByOfferId(QString offerId)
{
    co_await FirebaseConnectivityGuard::requireAccess();
    QCoro::Task<Caught<QList<DiscountRequest>>> reading =
        caught([](QString offerId, std::shared_ptr<LocalDiscountRequestRepository> local) -> QCoro::Task<QList<DiscountRequest>> {
            // Goes through getReadable() because not every user may read all requests of an offer.
            const cloud::QuerySnapshot snapshot = co_await getReadable(collection().whereEqualTo(kOfferId, offerId));
            QList<DiscountRequest> requests = mapDocuments(snapshot);
            // The query asks for no order, so the newest-first order is made here, before the list
            // is cached and returned.
            std::sort(requests.begin(), requests.end(),
                      [](const DiscountRequest &a, const DiscountRequest &b) { return a.requestedAt > b.requestedAt; });
            QCoro::Task<void> caching = local->replaceRequestsForOfferId(offerId, requests);
            co_await std::move(caching);
            co_return requests;
        }(offerId, local_));
    Caught<QList<DiscountRequest>> read = co_await std::move(reading);
    if (!read.error)
        co_return std::move(*read.value);
    logFailure("Firestore discount requests by offer failed: ", read.error);
    QCoro::Task<QList<DiscountRequest>> cached = local_->getRequestsByOfferId(std::move(offerId));
    co_return co_await std::move(cached);
}

QCoro::Task<std::optional<DiscountRequest>> FirestoreDiscountRequestRepository::getPendingRequestByOfferId(QString offerId)
{
    co_await FirebaseConnectivityGuard::requireAccess();
    QCoro::Task<Caught<std::optional<DiscountRequest>>> reading =
        caught([](QString offerId, std::shared_ptr<LocalDiscountRequestRepository> local) -> QCoro::Task<std::optional<DiscountRequest>> {
            // One match is enough to answer the question, hence the limit of one document.
            const cloud::QuerySnapshot snapshot = co_await getReadable(
                collection()
                    .whereEqualTo(kOfferId, offerId)
                    .whereEqualTo(kStatus, DiscountRequestStatusStorage::storageValue(DiscountRequestStatus::pending))
                    .limit(1));
            // The server knows of no pending request, so local ones are cleared; otherwise a later
            // fallback could still bring up a request that has since been answered.
            if (snapshot.docs().empty()) {
                QCoro::Task<void> caching = local->clearPendingRequestsForOfferId(offerId);
                co_await std::move(caching);
                co_return std::nullopt;
            }
            DiscountRequest request = mapRequestDocument(snapshot.docs().front());
            QCoro::Task<void> caching = local->saveRequest(request);
            co_await std::move(caching);
            co_return request;
        }(offerId, local_));
    Caught<std::optional<DiscountRequest>> read = co_await std::move(reading);
    if (!read.error)
        co_return std::move(*read.value);
    logFailure("Firestore pending discount request lookup failed: ", read.error);
    QCoro::Task<std::optional<DiscountRequest>> cached = local_->getPendingRequestByOfferId(std::move(offerId));
    co_return co_await std::move(cached);
}

QCoro::Task<DiscountRequestRepository::BadgeMap>
FirestoreDiscountRequestRepository::getDiscountRequestListBadgeByOfferId(std::optional<QString> requesterUserId)
{
    co_await FirebaseConnectivityGuard::requireAccess();
    QCoro::Task<Caught<BadgeMap>> reading =
        caught([](std::optional<QString> requesterUserId, std::shared_ptr<LocalDiscountRequestRepository> local) -> QCoro::Task<BadgeMap> {
            // Filters by the requester the caller passes in and does not go through getReadable(),
            // so a refused query is not narrowed but ends in the fallback below.
            const cloud::QuerySnapshot snapshot = co_await listBadgeQuery(requesterUserId).get(kFromServer);
            const QList<DiscountRequest> requests = mapDocuments(snapshot);
            // The mapped requests are cached, not the badges, and the same list then gives the
            // badges returned.
            QCoro::Task<void> caching = local->replaceListBadgeRequests(requests);
            co_await std::move(caching);
            co_return DiscountRequestListBadgeResolver::resolveBadges(requests);
        }(requesterUserId, local_));
    Caught<BadgeMap> read = co_await std::move(reading);
    if (!read.error)
        co_return std::move(*read.value);
    logFailure("Firestore discount request list badges failed: ", read.error);
    QCoro::Task<BadgeMap> cached = local_->getDiscountRequestListBadgeByOfferId(std::move(requesterUserId));
    co_return co_await std::move(cached);
}

namespace {

// One live badge stream. Its listener keeps it alive until it is cancelled or ends.
struct BadgeWatchState {
    // The same flag the OfferWatch handle holds; once false, no callback runs any more.
    std::shared_ptr<bool> active;
    std::shared_ptr<LocalDiscountRequestRepository> local;
    DiscountRequestRepository::BadgesCallback onBadges;
    DiscountRequestRepository::ErrorCallback onError;
    // Empty until the connectivity check has passed and the listener is attached.
    std::optional<cloud::ListenerRegistration> registration;

    bool alive() const { return *active; }

    // Clears the flag first, so anything that arrives during removal finds the watch ended. A
    // second call does no harm, as the registration is gone by then.
    void end()
    {
        *active = false;
        if (registration)
            registration->remove();
        registration.reset();
    }

    // With `ended` false the listener stays attached and later snapshots are still delivered.
    // Otherwise the watch is closed before onError runs, so the callback already sees it ended.
    // After a cancel, errors are dropped.
    void fail(std::exception_ptr error, bool ended)
    {
        if (!alive())
            return;
        if (ended)
            end();
        if (onError)
            onError(error, ended);
    }

    void deliver(const cloud::QuerySnapshot &snapshot)
    {
        QList<DiscountRequest> requests;
        try {
            requests = mapDocuments(snapshot);
        } catch (...) {
            // An unreadable document spoils only this snapshot; the stream goes on and the next
            // one may be readable again.
            fail(std::current_exception(), false);
            return;
        }
        // Caching runs detached so that the badges need not wait for it.
        DetachedTask::start(local->replaceListBadgeRequests(requests));
        if (alive() && onBadges)
            onBadges(DiscountRequestListBadgeResolver::resolveBadges(requests));
    }
};

} // namespace

OfferWatch FirestoreDiscountRequestRepository::watchDiscountRequestListBadgeByOfferId(std::optional<QString> requesterUserId,
                                                                                      BadgesCallback onBadges, ErrorCallback onError)
{
    auto active = std::make_shared<bool>(true);
    auto state = std::make_shared<BadgeWatchState>();
    state->active = active;
    state->local = local_;
    state->onBadges = std::move(onBadges);
    state->onError = std::move(onError);

    // State and requester are parameters, not captures, so they live in the coroutine's frame
    // after the temporary lambda is gone.
    [](std::shared_ptr<BadgeWatchState> state, std::optional<QString> requesterUserId) -> QCoro::Task<void> {
        std::exception_ptr failure;
        try {
            co_await FirebaseConnectivityGuard::requireAccess();
            // The handle may have been cancelled during the connectivity check; attaching a
            // listener now would leave it running with nobody to remove it.
            if (!state->alive())
                co_return;
            state->registration = listBadgeQuery(requesterUserId).addSnapshotListener(
                [state](const cloud::QuerySnapshot &snapshot) {
                    if (state->alive())
                        state->deliver(snapshot);
                },
                [state](const cloud::BackEndException &error) { state->fail(std::make_exception_ptr(error), true); });
            co_return;
        } catch (...) {
            failure = std::current_exception();
        }
        // A failure before or while attaching ends the watch, since no listener is there to
        // deliver anything later.
        state->fail(failure, true);
    }(state, std::move(requesterUserId));

    return OfferWatch([state] { state->end(); }, active);
}

OfferWatch FirestoreDiscountRequestRepository::watchRequestsOfOffer(QString offerId, std::function<void()> onChange)
{
    auto state = std::make_shared<RepositoryListenerWatch>();
    [](std::shared_ptr<RepositoryListenerWatch> state, QString offerId, std::function<void()> onChange) -> QCoro::Task<void> {
        // When admission is refused the coroutine stops without attaching a listener or calling
        // onChange.
        const bool admitted = co_await RepositoryListenerWatch::admit(state);
        if (!admitted)
            co_return;
        // The same query the reads make: managers and the root see every request of the offer,
        // anyone else only their own, and the back end admits a listener only on that.
        const std::optional<auth::AppUser> user = auth::AuthController::instance().currentUser();
        cloud::Query query = collection().whereEqualTo(kOfferId, offerId);
        if (DiscountRequestQueryScope::requesterFilterUserId(user)) {
            const QString requester = OfferOwnerIdentity::currentOwnerId(user).value_or(user ? user->id() : QString());
            query = query.whereEqualTo(kRequestedByUserId, requester);
        }
        // The listener refers to the watch weakly: the watch holds the registration, so a strong
        // reference back could keep both alive after the handle is gone.
        const std::weak_ptr<RepositoryListenerWatch> weak = state;
        // The snapshot's content is ignored and serves only as a signal to read again. Firestore
        // also delivers the initial state, so onChange can run without a change having happened.
        state->registration = query.addSnapshotListener(
            [weak, onChange](const cloud::QuerySnapshot &) {
                const std::shared_ptr<RepositoryListenerWatch> live = weak.lock();
                if (live && *live->active && onChange)
                    onChange();
            },
            [weak, offerId](const cloud::BackEndException &error) {
                qDebug().noquote() << QStringLiteral("Discount requests watch of offer %1 ended: %2 %3")
                                          .arg(offerId, error.code(), error.message());
                // There is no error callback here, so the end shows only in the log and in the
                // flag shared with the handle.
                if (const std::shared_ptr<RepositoryListenerWatch> live = weak.lock())
                    *live->active = false;
            });
    }(state, std::move(offerId), std::move(onChange));
    return OfferWatch([state] { state->end(); }, state->active);
}

namespace {

// Unlike listBadgeQuery() this one does not filter by status, so requests of every status reach
// the resolver. The ids must fit within Firestore's limit for one "in" filter, which is why
// callers work in groups.
cloud::Query offersBadgeQuery(const std::optional<QString> &requesterUserId, const cloud::ArrayValue &offerIds)
{
    cloud::Query query = collection().whereIn(kOfferId, offerIds);
    if (requesterUserId && !requesterUserId->isEmpty())
        query = query.whereEqualTo(kRequestedByUserId, *requesterUserId);
    return query;
}

// The counterpart for the plain document list that IdGroupWatch delivers; here too one unreadable
// document fails the whole list.
QList<DiscountRequest> mapDocuments(const std::vector<cloud::DocumentSnapshot> &docs)
{
    QList<DiscountRequest> requests;
    for (const cloud::DocumentSnapshot &document : docs)
        requests.append(FirestoreDiscountRequestRepository::mapRequestDocument(document));
    return requests;
}

} // namespace

OfferWatch FirestoreDiscountRequestRepository::watchDiscountRequestListBadgesOfOffers(std::optional<QString> requesterUserId, QStringList offerIds,
                                                                                     BadgesCallback onBadges, ErrorCallback onError)
{
    auto active = std::make_shared<bool>(true);
    // IdGroupWatch receives the ids and calls back for the query of each group. The callbacks
    // share `active` with the handle, and nothing from this watch is written to the local
    // repository.
    const std::shared_ptr<core::IdGroupWatch> watch = core::IdGroupWatch::start(
        std::move(offerIds), [requesterUserId](const cloud::ArrayValue &ids) { return offersBadgeQuery(requesterUserId, ids); },
        [onBadges, onError, active](const std::vector<cloud::DocumentSnapshot> &docs) {
            QList<DiscountRequest> requests;
            try {
                requests = mapDocuments(docs);
            } catch (...) {
                // Reported with `ended` false, because the watch keeps running and a later
                // delivery may be readable.
                if (*active && onError)
                    onError(std::current_exception(), false);
                return;
            }
            if (*active && onBadges)
                onBadges(DiscountRequestListBadgeResolver::resolveBadges(requests));
        },
        [onError, active](std::exception_ptr error) {
            // Ignores errors after a cancel or an earlier end, so the end is reported at most
            // once.
            if (!*active)
                return;
            *active = false;
            if (onError)
                onError(error, true);
        });
    // The flag is cleared before stop(), so a delivery already on its way is not passed on.
    return OfferWatch(
        [watch, active] {
            *active = false;
            watch->stop();
        },
        active);
}

QCoro::Task<DiscountRequestRepository::BadgeMap>
FirestoreDiscountRequestRepository::getDiscountRequestListBadgesOfOffers(std::optional<QString> requesterUserId, QStringList offerIds)
{
    co_await FirebaseConnectivityGuard::requireAccess();
    // An id repeated in two groups would bring its requests in twice.
    offerIds.removeDuplicates();
    QList<DiscountRequest> requests;
    // Firestore limits the values of one "in" filter, so the ids are asked for in slices. If the
    // limit were 30, 65 ids would make groups of 30, 30 and 5. An empty list sends no query.
    for (qsizetype start = 0; start < offerIds.size(); start += cloud::documents::kMaxDisjunctionValues) {
        cloud::ArrayValue group;
        for (const QString &id : offerIds.mid(start, cloud::documents::kMaxDisjunctionValues))
            group.emplace_back(id);
        // Uses the default source, which may answer from the client library's cache, unlike the
        // reads with kFromServer. A failure here goes to the caller, without a fallback to the
        // local repository.
        const cloud::QuerySnapshot stored = co_await offersBadgeQuery(requesterUserId, group).get();
        requests += mapDocuments(stored);
    }
    co_return DiscountRequestListBadgeResolver::resolveBadges(requests);
}

} // namespace features::offers
