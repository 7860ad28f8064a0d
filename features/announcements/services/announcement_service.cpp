/*
 * Creates announcements, waits for their delivery and streams them to the views. The streams share
 * one path: resolve the tenant, build a query or document reference, then hand it to listenTo with
 * a function that maps snapshots to values; without a tenant emitOnce stands in. A shared
 * ListenState links the listener's callbacks to the subscription given back, and cancelling clears
 * its flag and removes the listener. Creating and waiting instead pass the connectivity guard
 * first and require an active tenant scope.
 */
#include "features/announcements/services/announcement_service.h"

#include "cloud/documents/field_value.h"
#include "cloud/documents/timestamp.h"
#include "core/firebase/firestore_scope.h"
#include "core/services/firebase_connectivity_guard.h"
#include "core/utils/app_clock.h"
#include "core/utils/completer.h"
#include "core/utils/state_error.h"
#include "features/auth/controllers/auth_controller.h"

#include <QTimer>

#include <memory>

namespace features::announcements {

namespace {

using core::FirebaseConnectivityGuard;
using core::FirestoreScope;

// A listener's callbacks run only while its subscription stands.
struct ListenState {
    // Checked at the start of a callback, because removing the registration alone would not stop
    // one that is already on its way.
    bool alive = true;
    cloud::ListenerRegistration registration;
};

// The closure holds the state by shared pointer, so the flag and the registration stay valid for
// as long as a handle or a callback still refers to them.
AnnouncementSubscription subscriptionOf(const std::shared_ptr<ListenState> &state)
{
    return AnnouncementSubscription([state] {
        state->alive = false;
        state->registration.remove();
    });
}

// Without a tenant a stream gives one empty value and ends; the value comes on the next turn of
// the loop, as a listener's first value would.
template <class Callback, class Value>
AnnouncementSubscription emitOnce(Callback onNext, Value value)
{
    // The state has no listener here, so its registration stays default-constructed; only the flag
    // matters, and cancelling before the timer fires suppresses the value.
    auto state = std::make_shared<ListenState>();
    QTimer::singleShot(0, [state, onNext = std::move(onNext), value = std::move(value)] {
        if (state->alive && onNext)
            onNext(value);
        state->alive = false;
    });
    return subscriptionOf(state);
}

// Keeps the order of the snapshot, which is the order the query asked for. An exception from one
// document abandons the whole list, and listenTo then passes it to onError.
QList<CompanyAnnouncement> mapAnnouncements(const cloud::QuerySnapshot &snapshot)
{
    QList<CompanyAnnouncement> list;
    for (const cloud::DocumentSnapshot &document : snapshot.docs())
        list << CompanyAnnouncement::fromFirestore(document.data(), document.id());
    return list;
}

// Listens to a query or a single document; `map` turns each snapshot into what `onNext` takes, and
// a snapshot it cannot read reaches `onError` like a failed listen.
template <class Source, class Map, class Callback, class ErrorCallback>
AnnouncementSubscription listenTo(const Source &source, Map map, Callback onNext, ErrorCallback onError)
{
    auto state = std::make_shared<ListenState>();
    state->registration = source.addSnapshotListener(
        [state, map, onNext, onError](const auto &snapshot) {
            if (!state->alive)
                return;
            // The failure is carried out of the catch block so that onError runs outside the
            // handler. The try also covers onNext, so an exception thrown by the receiver reaches
            // onError too. The flag is left set, so later snapshots are still delivered.
            std::exception_ptr failure;
            try {
                auto value = map(snapshot);
                if (onNext)
                    onNext(value);
                return;
            } catch (...) {
                failure = std::current_exception();
            }
            if (onError)
                onError(failure);
        },
        [state, onError](const cloud::BackEndException &error) {
            if (state->alive && onError)
                onError(std::make_exception_ptr(error));
        });
    return subscriptionOf(state);
}

// A missing document is read as an empty map under its id, so a caller that must tell "missing"
// from "present" has to test exists() itself, as streamAnnouncement does.
CompanyAnnouncement readSnapshot(const cloud::DocumentSnapshot &snapshot)
{
    return CompanyAnnouncement::fromFirestore(snapshot.exists() ? snapshot.data() : cloud::MapValue(), snapshot.id());
}

} // namespace

const AnnouncementService &AnnouncementService::instance()
{
    static const AnnouncementService service;
    return service;
}

// The role check comes before the first suspension, so a refused user causes neither a
// connectivity check nor a write. As this is a coroutine, the StateError reaches the caller
// through the awaited task.
QCoro::Task<void> AnnouncementService::createAnnouncement(CompanyAnnouncement announcement) const
{
    const std::optional<auth::AppUser> &user = auth::AuthController::instance().currentUser();
    if (!user || !(user->isRoot() || user->isManager()))
        throw core::StateError(QStringLiteral("Announcement send permission denied."));
    co_await FirebaseConnectivityGuard::requireAccess();
    const core::FirestorePathResolver paths = FirestoreScope::active();
    // The clock gives microseconds and Qt takes milliseconds, so 1234567 becomes 1234. The
    // creation time that this puts in the map is replaced below by the server's.
    cloud::MapValue data = announcement.toCreateFirestore(QDateTime::fromMSecsSinceEpoch(core::AppClock::instance().nowMicroseconds() / 1000));
    // The firm's send cooldown counts from this moment on every manager's screen, so the back end
    // stamps it with its own clock (and its rules take no other): a computer whose clock runs
    // ahead would otherwise block everyone's Send until its future moment came.
    data[QString::fromLatin1(CompanyAnnouncement::kCreatedAtKey)] = cloud::FieldValue::serverTimestamp();
    co_await paths.announcementsCollection().doc(announcement.id()).set(std::move(data));
}

// Reads the document once, then listens only if its status is not final yet. The completer joins
// the two halves: the listener fills it, and the coroutine awaits it under the time limit. Errors
// from the guard, the first read, the listener or the time limit all reach the awaiting caller.
QCoro::Task<CompanyAnnouncement> AnnouncementService::waitForDeliveryComplete(QString announcementId) const
{
    co_await FirebaseConnectivityGuard::requireAccess();
    const cloud::DocumentReference document = FirestoreScope::active().announcementsCollection().doc(announcementId);
    // A delivery that has already finished returns from here, without a listener. The time limit
    // does not cover this read or the guard, as it starts further down.
    const cloud::DocumentSnapshot first = co_await document.get();
    if (first.exists()) {
        const CompanyAnnouncement record = readSnapshot(first);
        if (isFinalStatus(record.status()))
            co_return record;
    }

    // The lambdas below capture the completer by copy and complete it from there, so this relies
    // on its copies sharing one outcome.
    core::Completer<CompanyAnnouncement> outcome;
    auto state = std::make_shared<ListenState>();
    state->registration = document.addSnapshotListener(
        [state, outcome](const cloud::DocumentSnapshot &snapshot) mutable {
            if (!state->alive)
                return;
            std::exception_ptr failure;
            try {
                const CompanyAnnouncement record = readSnapshot(snapshot);
                // Snapshots with a status that is not final are passed over and the wait goes on;
                // a failed delivery is final and completes with its record, not with an exception.
                if (isFinalStatus(record.status()))
                    outcome.complete(record);
                return;
            } catch (...) {
                failure = std::current_exception();
            }
            outcome.completeWithError(failure);
        },
        [outcome](const cloud::BackEndException &error) mutable { outcome.completeWithError(std::make_exception_ptr(error)); });
    const AnnouncementSubscription listening = subscriptionOf(state);

    // Turns the completer into a task, which is what withTimeout takes here. It is passed as a
    // parameter, not captured, so the coroutine's own frame keeps it alive while suspended.
    auto waiting = [](core::Completer<CompanyAnnouncement> outcome) -> QCoro::Task<CompanyAnnouncement> {
        co_return co_await outcome;
    };
    // Success and failure are both stored first, so that the listener is cancelled on either path
    // before the result or the exception leaves.
    std::exception_ptr failure;
    std::optional<CompanyAnnouncement> result;
    try {
        result = co_await core::AppClock::instance().withTimeout(waiting(outcome), kDeliveryWaitLimit);
    } catch (...) {
        failure = std::current_exception();
    }
    // The handle's destructor does not end a stream, so this call is required. It works on a
    // temporary copy because the handle is const, and copies share the same cancel function.
    AnnouncementSubscription(listening).cancel();
    if (failure)
        std::rethrow_exception(failure);
    co_return std::move(*result);
}

// Delivers an empty optional while the document does not exist, and the record once it does; the
// listener stays open through both.
AnnouncementSubscription AnnouncementService::streamAnnouncement(const QString &announcementId, AnnouncementCallback onNext,
                                                                 ErrorCallback onError) const
{
    const std::optional<core::FirestorePathResolver> paths = FirestoreScope::tryActive();
    if (!paths)
        return emitOnce(std::move(onNext), std::optional<CompanyAnnouncement>());
    // Tests exists() before reading, since readSnapshot would otherwise build a record from an
    // empty map.
    const auto record = [](const cloud::DocumentSnapshot &snapshot) {
        std::optional<CompanyAnnouncement> found;
        if (snapshot.exists())
            found = readSnapshot(snapshot);
        return found;
    };
    return listenTo(paths->announcementsCollection().doc(announcementId), record, std::move(onNext), std::move(onError));
}

AnnouncementSubscription AnnouncementService::streamInboxAnnouncements(const QString &uid, AnnouncementsCallback onNext,
                                                                       ErrorCallback onError) const
{
    const std::optional<core::FirestorePathResolver> paths = FirestoreScope::tryActive();
    if (!paths)
        return emitOnce(std::move(onNext), QList<CompanyAnnouncement>());
    // An announcement needs all three: the uid among its resolved recipients, a status of "sent"
    // or "partial", and a sent time, since Firestore leaves documents without the ordering field
    // out of the result. Firestore also needs a composite index for this combination, so changing
    // a filter or the order means changing the index.
    const cloud::Query query = paths->announcementsCollection()
                                   .whereArrayContains(QString::fromLatin1(CompanyAnnouncement::kResolvedRecipientUidsKey), cloud::Value(uid))
                                   .whereIn(QString::fromLatin1(CompanyAnnouncement::kStatusKey),
                                            cloud::ArrayValue{cloud::Value("sent"), cloud::Value("partial")})
                                   .orderBy(QString::fromLatin1(CompanyAnnouncement::kSentAtKey), cloud::Query::Direction::Descending);
    return listenTo(query, mapAnnouncements, std::move(onNext), std::move(onError));
}

AnnouncementSubscription AnnouncementService::streamAdminAnnouncements(AnnouncementsCallback onNext, ErrorCallback onError) const
{
    const std::optional<core::FirestorePathResolver> paths = FirestoreScope::tryActive();
    if (!paths)
        return emitOnce(std::move(onNext), QList<CompanyAnnouncement>());
    // No status filter, so pending and failed announcements are listed as well; Firestore omits
    // only documents that have no creation time field.
    const cloud::Query query = paths->announcementsCollection().orderBy(QString::fromLatin1(CompanyAnnouncement::kCreatedAtKey),
                                                                        cloud::Query::Direction::Descending);
    return listenTo(query, mapAnnouncements, std::move(onNext), std::move(onError));
}

// Sorts newest first and takes one document, so the cooldown can follow the latest announcement
// without loading the history.
AnnouncementSubscription AnnouncementService::streamLatestAnnouncementCreatedAt(DateTimeCallback onNext, ErrorCallback onError) const
{
    const std::optional<core::FirestorePathResolver> paths = FirestoreScope::tryActive();
    if (!paths)
        return emitOnce(std::move(onNext), std::optional<QDateTime>());
    const cloud::Query query = paths->announcementsCollection()
                                   .orderBy(QString::fromLatin1(CompanyAnnouncement::kCreatedAtKey), cloud::Query::Direction::Descending)
                                   .limit(1);
    const auto newest = [](const cloud::QuerySnapshot &snapshot) -> std::optional<QDateTime> {
        // An empty result means the tenant has no announcement yet; front() on an empty list would
        // be undefined.
        if (snapshot.docs().empty())
            return std::nullopt;
        const cloud::DocumentSnapshot &document = snapshot.docs().front();
        return CompanyAnnouncement::fromFirestore(document.data(), document.id()).createdAt();
    };
    return listenTo(query, newest, std::move(onNext), std::move(onError));
}

} // namespace features::announcements
