#pragma once

#include "cloud/documents/document_reference.h"
#include "cloud/documents/transaction.h"
#include "features/auth/repositories/session_repository.h"
#include "features/features_namespace.h"

#include <QDateTime>

namespace features::auth {

// The seat at companies/{companyId}/users/{uid}/active_session/current and the history in
// .../session_events of the active tenant. Holds no state; paths are resolved at every call.
// Every call but the watch passes the connectivity guard first (a write refused there fails as
// not saved, FirebaseWriteBlockedException); back-end failures reach the caller unchanged.
//
// The two conditional writes (release, last-seen refresh) test the holder and write in one
// transaction, so a claim by another device between the read and the write is never
// overwritten: the commit sees the changed document and the test runs again on the new record.
class FirestoreSessionRepository : public SessionRepository {
public:
    // Events live for 90 days after they are written.
    static constexpr qint64 kEventLifetimeSeconds = 7'776'000;

    QCoro::Task<std::optional<ActiveSession>> getActiveSession(QString uid) override;
    cloud::ListenerRegistration watchActiveSession(QString uid, SessionCallback onSession,
                                                   ErrorCallback onError = {}) override;
    QCoro::Task<void> claimActiveSession(SessionDeviceContext context, std::optional<QString> ip, QString sessionId,
                                         QString uid) override;
    QCoro::Task<void> releaseActiveSessionIfOwned(QString deviceId, QString uid) override;
    QCoro::Task<void> updateActiveSessionLastSeen(SessionDeviceContext context, std::optional<QString> ip,
                                                  QString uid) override;
    QCoro::Task<void> appendSessionEvent(SessionDeviceContext context, std::optional<QString> ip, SessionEventType type,
                                         QString uid, std::optional<QString> initiatedByUserId = std::nullopt,
                                         std::optional<QString> initiatedByName = std::nullopt) override;
    QCoro::Task<void> revokeActiveSessionByAdmin(QString revokedByName, QString revokedByUserId, QString uid) override;

    // The transaction steps of the two conditional writes: read the seat through `transaction`,
    // and stage the write when `deviceId` (the context's device) holds it. Whether a write was
    // staged. Public so that a caller can run them inside a wider transaction of its own.
    static QCoro::Task<bool> stageRelease(cloud::Transaction &transaction, cloud::DocumentReference seat,
                                          QString deviceId, QDateTime now);
    static QCoro::Task<bool> stageLastSeen(cloud::Transaction &transaction, cloud::DocumentReference seat,
                                           SessionDeviceContext context, std::optional<QString> ip, QDateTime now);

private:
    static std::optional<ActiveSession> sessionOf(const cloud::DocumentSnapshot &snapshot);
};

} // namespace features::auth
