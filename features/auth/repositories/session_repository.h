#pragma once

#include "cloud/back_end_exception.h"
#include "cloud/documents/listener_registration.h"
#include "features/auth/domain/active_session.h"
#include "features/auth/models/session_device_context.h"
#include "features/auth/models/session_event_type.h"
#include "features/features_namespace.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace features::auth {

// A user's single seat and its history: reads, the conditional writes of the holding device,
// the administrator's revocation, and the append-only session events.
class SessionRepository {
public:
    using SessionCallback = std::function<void(const std::optional<ActiveSession> &)>;
    using ErrorCallback = std::function<void(const cloud::BackEndException &)>;

    virtual ~SessionRepository() = default;

    // The seat of `uid`; none when there is no document.
    virtual QCoro::Task<std::optional<ActiveSession>> getActiveSession(QString uid) = 0;
    // Every state of the seat, the current one first. The listener runs until the registration
    // is removed or an error ends it.
    virtual cloud::ListenerRegistration watchActiveSession(QString uid, SessionCallback onSession,
                                                           ErrorCallback onError = {}) = 0;
    // Takes the seat for this device whoever held it, keeping the record's first creation time.
    virtual QCoro::Task<void> claimActiveSession(SessionDeviceContext context, std::optional<QString> ip,
                                                 QString sessionId, QString uid) = 0;
    // Marks the seat released, only while the device `deviceId` holds it.
    virtual QCoro::Task<void> releaseActiveSessionIfOwned(QString deviceId, QString uid) = 0;
    // Refreshes the holder's record, only while the context's device holds it.
    virtual QCoro::Task<void> updateActiveSessionLastSeen(SessionDeviceContext context, std::optional<QString> ip,
                                                          QString uid) = 0;
    // Adds one entry to the history of `uid`; never replaces an earlier one.
    virtual QCoro::Task<void> appendSessionEvent(SessionDeviceContext context, std::optional<QString> ip,
                                                 SessionEventType type, QString uid,
                                                 std::optional<QString> initiatedByUserId = std::nullopt,
                                                 std::optional<QString> initiatedByName = std::nullopt) = 0;
    // Overwrites the seat of `uid` with the revoked marker, naming the administrator.
    virtual QCoro::Task<void> revokeActiveSessionByAdmin(QString revokedByName, QString revokedByUserId,
                                                         QString uid) = 0;
};

} // namespace features::auth
