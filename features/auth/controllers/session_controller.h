#pragma once

#include "cloud/back_end_exception.h"
#include "cloud/documents/listener_registration.h"
#include "core/lifecycle/app_lifecycle_observer.h"
#include "features/auth/domain/active_session.h"
#include "features/auth/models/session_device_context.h"
#include "features/auth/models/session_event_type.h"
#include "features/auth/models/session_revocation_notice.h"
#include "features/features_namespace.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace features::auth {

class DeviceContextService;
class SessionIpService;

// Keeps the signed-in user on one device at a time: claims the user's seat at sign-in, checks
// it at a cold start, watches it while signed in, refreshes it when the application returns to
// the front, and gives it up at sign-out. When another device or an administrator takes the
// seat it leaves a notice for the sign-in screen and runs the remote sign-out.
//
// The seat work goes to the session repository of the process and is skipped in the local-only
// mode. Three flags (voluntary sign-out, remote revocation, release) keep the kick, the release
// and the sign-out apart: while any is set, seat changes, listener errors and returns to the
// front are ignored.
class SessionController : public QObject, public AppLifecycleObserver {
    Q_OBJECT

public:
    // Returns to the front closer together than this write a last-seen refresh but no event.
    static constexpr qint64 kForegroundEventIntervalMicroseconds = 900'000'000;

    static SessionController &instance();
    // Drops the process-wide instance (its seat listener and lifecycle registration with it);
    // the next `instance()` starts afresh.
    static void resetForTesting();

    // A controller with its own device services: the process-wide one is built with the
    // installed system's; tests build a second one to play another device on the same database.
    SessionController(std::unique_ptr<DeviceContextService> deviceContext, std::unique_ptr<SessionIpService> ipService);
    ~SessionController() override;

    // What to run when the seat is lost (the authentication controller's remote sign-out).
    void setRemoteSignOutCallback(std::function<QCoro::Task<void>()> callback);
    bool hasRemoteSignOutCallback() const { return static_cast<bool>(remoteSignOut_); }

    void bind();
    QCoro::Task<void> prefetchDeviceContext();
    QCoro::Task<void> claimAndBind(QString uid);
    QCoro::Task<bool> validateAndBind(QString uid);
    QCoro::Task<void> release(bool recordLogout = false);
    // After the password changed here: a seat that another device still holds is claimed for
    // this one, so that device's watch sees the loss and signs it out.
    QCoro::Task<void> takeSeatFromOtherDevice(QString uid);

    void beginVoluntarySignOut();
    void endVoluntarySignOut();
    void beginRemoteRevocation();
    void endRemoteRevocation();
    bool isRemoteRevocationInProgress() const { return remoteRevocation_; }
    bool isVoluntarySignOutInProgress() const { return voluntarySignOut_; }

    void didChangeAppLifecycleState(AppLifecycleState state) override;

private:
    SessionController();

    bool anyFlagSet() const { return remoteRevocation_ || voluntarySignOut_ || releasing_; }
    QCoro::Task<SessionDeviceContext> ensureDeviceContext();
    QCoro::Task<void> claimSession(QString uid);
    void startListener(const QString &uid);
    void stopListener();
    void onActiveSessionChanged(const std::optional<ActiveSession> &session);
    void onListenerError(const QString &uid, const cloud::BackEndException &error);
    QCoro::Task<void> handleForeground(QString uid);
    QCoro::Task<void> handleForegroundInternal(QString uid);
    // `activeSession` holds the record that showed the loss (itself none for a deleted seat);
    // when it is not given at all the seat is read once.
    QCoro::Task<void> handleRemoteKick(std::optional<std::optional<ActiveSession>> activeSession,
                                       std::optional<SessionRevocationNotice> forcedNotice);
    QCoro::Task<void> handleRemoteKickSteps(std::optional<std::optional<ActiveSession>> activeSession,
                                            std::optional<SessionRevocationNotice> forcedNotice,
                                            std::optional<QString> uid);
    QCoro::Task<void> appendAuditEvent(SessionEventType type, QString uid,
                                       std::optional<SessionDeviceContext> deviceContext = std::nullopt,
                                       std::optional<QString> ip = std::nullopt);
    QCoro::Task<void> runRemoteSignOut();
    void forgetBinding();
    static void storeRevocationNotice(const SessionRevocationNotice &notice);
    static bool isFirestorePermissionDenied(const std::exception_ptr &error);

    std::unique_ptr<DeviceContextService> deviceContextService_;
    std::unique_ptr<SessionIpService> ipService_;
    std::function<QCoro::Task<void>()> remoteSignOut_;
    std::optional<cloud::ListenerRegistration> subscription_;
    std::optional<SessionDeviceContext> deviceContext_;
    std::optional<QString> sessionId_;
    std::optional<QString> boundUid_;
    std::optional<qint64> lastForegroundEventMicroseconds_;
    bool bound_ = false;
    bool releasing_ = false;
    bool remoteRevocation_ = false;
    bool voluntarySignOut_ = false;
};

// What the sign-in screen tells a user whose seat was taken, from the record that took it: an
// administrator's revocation, or another device's claim with its name and public address
// (each trimmed; left out when missing or blank).
SessionRevocationNotice resolveSessionRevocationNotice(const std::optional<ActiveSession> &session);

// A return to the front writes a session event when there was none yet since the claim, or the
// last one is at least 15 minutes old.
bool shouldRecordForegroundEvent(std::optional<qint64> lastMicroseconds, qint64 nowMicroseconds);

} // namespace features::auth
