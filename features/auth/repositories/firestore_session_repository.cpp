/*
 * Stores a user's single seat and its event history in Firestore. Reads and the live watch turn
 * the seat document into an ActiveSession through one shared conversion. A claim and a revocation
 * overwrite the seat whoever holds it, while a release and a last-seen refresh run in a
 * transaction that first tests the holding device. Released and revoked seats stay as documents
 * whose ids are markers, so the record's creation time survives every change of holder.
 */
#include "features/auth/repositories/firestore_session_repository.h"
#include "features/features_namespace.h"

#include "cloud/documents/document_snapshot.h"
#include "cloud/documents/document_store.h"
#include "cloud/documents/timestamp.h"
#include "core/firebase/firebase_service.h"
#include "core/firebase/firestore_scope.h"
#include "core/services/firebase_connectivity_guard.h"
#include "core/services/firebase_write_guard.h"
#include "core/utils/app_clock.h"
#include "core/utils/unix_millis_hex.h"

#include <QTimeZone>

namespace features::auth {

namespace {

// One "now" per write, taken from the app clock so every time field of the write agrees.
qint64 nowMicroseconds()
{
    return AppClock::instance().nowMicroseconds();
}

// Drops the part below a millisecond, since QDateTime holds milliseconds: 1'700'000'000'123'456
// microseconds become 1'700'000'000'123 milliseconds. The result is in UTC, so it does not depend
// on the device's zone.
QDateTime dateTimeOf(qint64 micros)
{
    return QDateTime::fromMSecsSinceEpoch(micros / 1000, QTimeZone::utc());
}

// An absent text becomes an explicit null, so the key is still present in the stored map.
cloud::Value textOrNull(const std::optional<QString> &text)
{
    return text ? cloud::Value(*text) : cloud::Value(nullptr);
}

} // namespace

// None means only that the document does not exist. A released or revoked seat still comes back as
// a session, with a marker in place of its device and session ids, so a caller that asks whether
// the seat is held must look at those ids too.
std::optional<ActiveSession> FirestoreSessionRepository::sessionOf(const cloud::DocumentSnapshot &snapshot)
{
    if (!snapshot.exists())
        return std::nullopt;
    return ActiveSession::fromMap(snapshot.data());
}

QCoro::Task<std::optional<ActiveSession>> FirestoreSessionRepository::getActiveSession(QString uid)
{
    co_await FirebaseConnectivityGuard::requireAccess();
    const cloud::DocumentReference seat = FirestoreScope::active().activeSessionDocument(uid);
    const cloud::DocumentSnapshot snapshot = co_await seat.get();
    co_return sessionOf(snapshot);
}

cloud::ListenerRegistration FirestoreSessionRepository::watchActiveSession(QString uid, SessionCallback onSession,
                                                                           ErrorCallback onError)
{
    const cloud::DocumentReference seat = FirestoreScope::active().activeSessionDocument(uid);
    return seat.addSnapshotListener(
        [onSession = std::move(onSession)](const cloud::DocumentSnapshot &snapshot) {
            // Either callback may be empty, as onError is by default, and calling an empty
            // std::function would throw. A missing document is passed on as none, not skipped.
            if (onSession)
                onSession(sessionOf(snapshot));
        },
        [onError = std::move(onError)](const cloud::BackEndException &error) {
            if (onError)
                onError(error);
        });
}

QCoro::Task<void> FirestoreSessionRepository::claimActiveSession(SessionDeviceContext context, std::optional<QString> ip,
                                                                 QString sessionId, QString uid)
{
    co_await FirebaseWriteGuard::requireWriteAccess();
    const QDateTime now = dateTimeOf(nowMicroseconds());
    const cloud::DocumentReference seat = FirestoreScope::active().activeSessionDocument(uid);
    // This read serves only to carry createdAt over; the holder it finds is not tested.
    const cloud::DocumentSnapshot snapshot = co_await seat.get();
    const std::optional<ActiveSession> current = sessionOf(snapshot);

    // A claim always wins: whoever held the seat learns of the loss through its listener.
    ActiveSession claim;
    claim.deviceId = context.deviceId;
    claim.sessionId = sessionId;
    claim.deviceName = context.deviceName;
    claim.os = context.os;
    claim.appVersion = context.appVersion;
    claim.ip = ip;
    claim.lastSeenAt = now;
    claim.createdAt = current ? current->createdAt : now;
    claim.updatedAt = now;
    // Written without merge options, so the new record replaces the whole document instead of
    // mixing with the previous holder's fields.
    co_await seat.set(claim.toMap());
}

// The read comes before the staged write because Firestore transactions require that order; a
// wider transaction must therefore call this before it stages writes of its own. Nothing is stored
// until that transaction commits.
QCoro::Task<bool> FirestoreSessionRepository::stageRelease(cloud::Transaction &transaction,
                                                          cloud::DocumentReference seat, QString deviceId,
                                                          QDateTime now)
{
    const cloud::DocumentSnapshot snapshot = co_await transaction.get(seat);
    const std::optional<ActiveSession> current = sessionOf(snapshot);
    // With device A in the seat, a release by B returns false and stages nothing. After A's own
    // release the stored id is the marker, so a repeated release by A also ends here.
    if (!current || current->deviceId != deviceId)
        co_return false;
    // Starting from the stored record keeps the last holder's device name, address and createdAt
    // after the release.
    ActiveSession released = *current;
    released.deviceId = QString::fromLatin1(ActiveSession::kReleasedMarker);
    released.sessionId = QString::fromLatin1(ActiveSession::kReleasedMarker);
    released.lastSeenAt = now;
    released.updatedAt = now;
    transaction.set(seat, released.toMap());
    co_return true;
}

QCoro::Task<bool> FirestoreSessionRepository::stageLastSeen(cloud::Transaction &transaction,
                                                           cloud::DocumentReference seat, SessionDeviceContext context,
                                                           std::optional<QString> ip, QDateTime now)
{
    const cloud::DocumentSnapshot snapshot = co_await transaction.get(seat);
    const std::optional<ActiveSession> current = sessionOf(snapshot);
    // Only the device is compared, not the session id. A seat that was released, revoked or
    // claimed by another device no longer matches, so a late refresh cannot take it back.
    if (!current || current->deviceId != context.deviceId)
        co_return false;
    ActiveSession refreshed = *current;
    refreshed.deviceName = context.deviceName;
    refreshed.os = context.os;
    refreshed.appVersion = context.appVersion;
    // An unknown address leaves the last known one in place.
    if (ip)
        refreshed.ip = ip;
    refreshed.lastSeenAt = now;
    refreshed.updatedAt = now;
    transaction.set(seat, refreshed.toMap());
    co_return true;
}

QCoro::Task<void> FirestoreSessionRepository::releaseActiveSessionIfOwned(QString deviceId, QString uid)
{
    co_await FirebaseWriteGuard::requireWriteAccess();
    // Taken outside the transaction, so a rerun after a conflict stages the same time.
    const QDateTime now = dateTimeOf(nowMicroseconds());
    const cloud::DocumentReference seat = FirestoreScope::active().activeSessionDocument(uid);
    const cloud::DocumentStore firestore = FirebaseService::instance().firestore();
    QCoro::Task<void> committed = firestore.runTransaction<void>(
        [seat, deviceId, now](cloud::Transaction &transaction) -> QCoro::Task<void> {
            // The result is dropped: when another device holds the seat, the transaction ends
            // without a write and the call still succeeds.
            co_await stageRelease(transaction, seat, deviceId, now);
        });
    co_await committed;
}

QCoro::Task<void> FirestoreSessionRepository::updateActiveSessionLastSeen(SessionDeviceContext context,
                                                                         std::optional<QString> ip, QString uid)
{
    co_await FirebaseWriteGuard::requireWriteAccess();
    const QDateTime now = dateTimeOf(nowMicroseconds());
    const cloud::DocumentReference seat = FirestoreScope::active().activeSessionDocument(uid);
    const cloud::DocumentStore firestore = FirebaseService::instance().firestore();
    // Each run of this function reads the seat again and repeats the holder test, while the
    // captured context, address and time stay the same.
    QCoro::Task<void> committed = firestore.runTransaction<void>(
        [seat, context, ip, now](cloud::Transaction &transaction) -> QCoro::Task<void> {
            co_await stageLastSeen(transaction, seat, context, ip, now);
        });
    co_await committed;
}

QCoro::Task<void> FirestoreSessionRepository::appendSessionEvent(SessionDeviceContext context,
                                                                std::optional<QString> ip, SessionEventType type,
                                                                QString uid, std::optional<QString> initiatedByUserId,
                                                                std::optional<QString> initiatedByName)
{
    co_await FirebaseWriteGuard::requireWriteAccess();
    const qint64 now = nowMicroseconds();
    const cloud::Timestamp timestamp = cloud::Timestamp::fromMicrosecondsSinceEpoch(now);
    cloud::MapValue event;
    event[QStringLiteral("type")] = sessionEventTypeStoredText(type);
    event[QStringLiteral("timestamp")] = timestamp;
    event[QStringLiteral("deviceId")] = context.deviceId;
    event[QStringLiteral("deviceName")] = context.deviceName;
    event[QStringLiteral("os")] = context.os;
    event[QStringLiteral("ip")] = textOrNull(ip);
    event[QStringLiteral("initiatedByUserId")] = textOrNull(initiatedByUserId);
    event[QStringLiteral("initiatedByName")] = textOrNull(initiatedByName);
    // The constant is in seconds and the clock in microseconds: 7'776'000 * 1'000'000 =
    // 7'776'000'000'000, which needs the 64-bit type the constant has.
    event[QStringLiteral("expiresAt")] =
        cloud::Timestamp::fromMicrosecondsSinceEpoch(now + kEventLifetimeSeconds * 1'000'000);

    // The id is the event's millisecond stamp. Two events in one millisecond (two devices, or
    // a kick and a sign-out back to back) must not replace each other, so the id moves on to
    // the next free millisecond; the event keeps its true time in "timestamp". Reading the
    // candidates in the transaction makes a concurrent creation of the same id a conflict.
    const cloud::CollectionReference events = FirestoreScope::active().sessionEventsCollection(uid);
    const cloud::DocumentStore firestore = FirebaseService::instance().firestore();
    const qint64 firstMillis = now / 1000;
    QCoro::Task<void> committed = firestore.runTransaction<void>(
        [events, event, firstMillis](cloud::Transaction &transaction) -> QCoro::Task<void> {
            // If the ids for 1'700'000'000'123 and 1'700'000'000'124 are taken, the event is
            // stored under the one for 1'700'000'000'125. The single write follows the last read
            // and ends the loop, which keeps reads ahead of writes; a rerun starts again from
            // firstMillis.
            for (qint64 millis = firstMillis;; ++millis) {
                const cloud::DocumentReference candidate = events.doc(UnixMillisHex::encodeMillis(millis));
                const cloud::DocumentSnapshot existing = co_await transaction.get(candidate);
                if (!existing.exists()) {
                    transaction.set(candidate, event);
                    co_return;
                }
            }
        });
    co_await committed;
}

QCoro::Task<void> FirestoreSessionRepository::revokeActiveSessionByAdmin(QString revokedByName, QString revokedByUserId,
                                                                        QString uid)
{
    co_await FirebaseWriteGuard::requireWriteAccess();
    const QDateTime now = dateTimeOf(nowMicroseconds());
    const cloud::DocumentReference seat = FirestoreScope::active().activeSessionDocument(uid);
    const cloud::DocumentSnapshot snapshot = co_await seat.get();
    const std::optional<ActiveSession> current = sessionOf(snapshot);

    // Without a record the markers go onto a default session, so a user who has no seat document
    // can be revoked as well.
    ActiveSession revoked = current.value_or(ActiveSession{});
    if (!current)
        revoked.ip.reset();
    // Replacing both ids makes the former holder's later release or last-seen refresh fail its
    // device test, so neither overwrites the revocation.
    revoked.deviceId = QString::fromLatin1(ActiveSession::kRevokedMarker);
    revoked.sessionId = QString::fromLatin1(ActiveSession::kRevokedMarker);
    revoked.lastSeenAt = now;
    revoked.createdAt = current ? current->createdAt : now;
    revoked.updatedAt = now;
    cloud::MapValue document = revoked.toMap();
    document[QString::fromLatin1(ActiveSession::kRevokedByUserIdKey)] = revokedByUserId;
    document[QString::fromLatin1(ActiveSession::kRevokedByNameKey)] = revokedByName;
    co_await seat.set(document);
}

} // namespace features::auth
