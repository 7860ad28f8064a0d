/*
 * Ties a user id to the record of the one device that holds the user's seat. Claiming or
 * validating a seat ends in startListener, which leaves the user in boundUid_ and the live watch
 * in subscription_. A loss seen by the watch or by a foreground check leads to handleRemoteKick,
 * which stores a notice, forgets the binding and then runs the sign-out callback, so that callback
 * has to be set beforehand. Other code can run at each co_await, which is why some steps take the
 * repository or compare the bound user again after one.
 */
#include "features/auth/controllers/session_controller.h"
#include "features/features_namespace.h"

#include "cloud/back_end_exception.h"
#include "core/firebase/firebase_bootstrap.h"
#include "core/lifecycle/app_lifecycle.h"
#include "core/services/firebase_connectivity_blocked_exception.h"
#include "core/startup/app_repository_registry.h"
#include "core/utils/app_clock.h"
#include "core/utils/detached_task.h"
#include "features/auth/controllers/session_revocation_notice_store.h"
#include "features/auth/repositories/session_repository.h"
#include "features/auth/services/device_context_service.h"
#include "features/auth/services/device_identity_service.h"
#include "features/auth/services/session_ip_service.h"

#include <QScopeGuard>
#include <QUuid>

namespace features::auth {

namespace {

// Handed out by reference so that instance() can fill the holder and resetForTesting() can empty
// it again.
std::unique_ptr<SessionController> &processInstance()
{
    static std::unique_ptr<SessionController> controller;
    return controller;
}

// Looked up on each call instead of being kept, and may be null; callers then skip the seat work.
SessionRepository *repository()
{
    return AppRepositoryRegistry::sessionRepository();
}

// "  Tablet " becomes "Tablet", while "   " becomes none, so a blank value is never shown as a
// device name or address.
std::optional<QString> trimmedOrNone(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

// Needs a non-null pointer; handleForeground tests for that first.
bool isConnectivityBlocked(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const FirebaseConnectivityBlockedException &) {
        return true;
    } catch (...) {
        return false;
    }
}

SessionRevocationNotice adminRevokedNotice()
{
    return SessionRevocationNotice{SessionRevocationReason::adminRevoked, std::nullopt, std::nullopt};
}

} // namespace

SessionRevocationNotice resolveSessionRevocationNotice(const std::optional<ActiveSession> &session)
{
    // Tested first because an administrator's revocation is told without a device name or address.
    // A missing seat falls through to the other-device notice with both left out.
    if (session && isAdminRevokedSession(*session))
        return adminRevokedNotice();
    SessionRevocationNotice notice;
    notice.reason = SessionRevocationReason::otherDeviceLogin;
    if (session) {
        notice.deviceName = trimmedOrNone(session->deviceName);
        notice.ip = trimmedOrNone(session->ip);
    }
    return notice;
}

bool shouldRecordForegroundEvent(std::optional<qint64> lastMicroseconds, qint64 nowMicroseconds)
{
    // With the last event at 0, a return at 899,999,999 writes nothing and one at 900,000,000
    // does. A time earlier than the last event gives a negative difference and so no event.
    return !lastMicroseconds || nowMicroseconds - *lastMicroseconds >= SessionController::kForegroundEventIntervalMicroseconds;
}

SessionController &SessionController::instance()
{
    std::unique_ptr<SessionController> &controller = processInstance();
    // The default constructor is private and out of reach for std::make_unique, hence the plain
    // new.
    if (!controller)
        controller.reset(new SessionController);
    return *controller;
}

void SessionController::resetForTesting()
{
    processInstance().reset();
}

SessionController::SessionController()
    : SessionController(std::make_unique<DeviceContextService>(std::make_shared<DeviceIdentityService>()),
                        std::make_unique<SessionIpService>())
{
}

SessionController::SessionController(std::unique_ptr<DeviceContextService> deviceContext,
                                     std::unique_ptr<SessionIpService> ipService)
    : deviceContextService_(std::move(deviceContext))
    , ipService_(std::move(ipService))
{
}

SessionController::~SessionController()
{
    // The listener's callbacks hold a plain pointer to this object, so they have to go before it
    // does.
    stopListener();
    if (bound_)
        AppLifecycle::instance().removeObserver(this);
}

void SessionController::setRemoteSignOutCallback(std::function<QCoro::Task<void>()> callback)
{
    remoteSignOut_ = std::move(callback);
}

void SessionController::bind()
{
    // A call made before the back end is up leaves bound_ false, so a later call can still
    // register; after that, further calls do nothing.
    if (bound_ || !FirebaseBootstrap::isInitialized())
        return;
    bound_ = true;
    AppLifecycle::instance().addObserver(this);
    DetachedTask::start(prefetchDeviceContext());
}

QCoro::Task<void> SessionController::prefetchDeviceContext()
{
    if (!FirebaseBootstrap::isInitialized())
        co_return;
    // The result is dropped; what counts is that deviceContext_ is filled, since seat changes
    // cannot be judged without it.
    co_await ensureDeviceContext();
}

QCoro::Task<SessionDeviceContext> SessionController::ensureDeviceContext()
{
    // Copies into locals before co_return: GCC 12 moves out of a returned member expression.
    if (deviceContext_) {
        const SessionDeviceContext held = *deviceContext_;
        co_return held;
    }
    const SessionDeviceContext collected = co_await deviceContextService_->collect();
    // Collected once for the life of the process; a second collection racing this one keeps
    // whichever finished first.
    if (!deviceContext_)
        deviceContext_ = collected;
    const SessionDeviceContext held = *deviceContext_;
    co_return held;
}

// Writes the seat and a login event, then binds the user. boundUid_ is set last, so a claim that
// throws does not bind uid. Without a repository both writes are skipped and the user is bound all
// the same.
QCoro::Task<void> SessionController::claimSession(QString uid)
{
    const SessionDeviceContext context = co_await ensureDeviceContext();
    const std::optional<QString> ip = co_await ipService_->fetchPublicIp();
    const QString sessionId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    sessionId_ = sessionId;
    if (SessionRepository *sessions = repository())
        co_await sessions->claimActiveSession(context, ip, sessionId, uid);
    co_await appendAuditEvent(SessionEventType::login, uid, context, ip);
    boundUid_ = uid;
}

QCoro::Task<void> SessionController::claimAndBind(QString uid)
{
    if (!FirebaseBootstrap::isInitialized())
        co_return;
    co_await claimSession(uid);
    startListener(uid);
}

QCoro::Task<bool> SessionController::validateAndBind(QString uid)
{
    // Without the back end there is no seat to lose, so the user counts as valid.
    if (!FirebaseBootstrap::isInitialized())
        co_return true;
    const SessionDeviceContext context = co_await ensureDeviceContext();
    std::optional<ActiveSession> seat;
    if (SessionRepository *sessions = repository())
        seat = co_await sessions->getActiveSession(uid);

    // Three outcomes: a seat of this device is resumed under its stored session id, one held
    // against it gives false, and a missing or released one is claimed below as at a fresh
    // sign-in.
    if (seat && !isReleasedSession(*seat)) {
        if (isSessionOwnedByDevice(seat, context.deviceId)) {
            sessionId_ = seat->sessionId;
            startListener(uid);
            // Not awaited, so the caller does not wait for the last-seen refresh. It comes after
            // startListener because handleForeground compares uid with boundUid_ when its check
            // fails.
            DetachedTask::start(handleForeground(uid));
            co_return true;
        }
        // Held elsewhere or revoked: the caller runs the remote sign-out, which clears the flag.
        remoteRevocation_ = true;
        storeRevocationNotice(resolveSessionRevocationNotice(seat));
        co_return false;
    }

    co_await claimSession(uid);
    startListener(uid);
    co_return true;
}

QCoro::Task<void> SessionController::takeSeatFromOtherDevice(QString uid)
{
    SessionRepository *sessions = FirebaseBootstrap::isInitialized() ? repository() : nullptr;
    if (!sessions)
        co_return;
    const std::optional<ActiveSession> seat = co_await sessions->getActiveSession(uid);
    // A free seat, this device's own and an administrator's revocation are left as they are.
    if (!seat || isReleasedSession(*seat) || isAdminRevokedSession(*seat))
        co_return;
    const SessionDeviceContext context = co_await ensureDeviceContext();
    if (isSessionOwnedByDevice(seat, context.deviceId))
        co_return;
    co_await claimSession(uid);
    startListener(uid);
}

void SessionController::startListener(const QString &uid)
{
    // A live listener for the same user is kept; otherwise the old one is removed first, so there
    // is at most one.
    if (boundUid_ == uid && subscription_)
        return;
    stopListener();
    // Set before the repository is looked up, so the user counts as bound even when there is
    // nothing to watch.
    boundUid_ = uid;
    SessionRepository *sessions = repository();
    if (!sessions)
        return;
    // The error callback keeps its own copy of uid, so that a late refusal can be told apart from
    // one about the user bound by then.
    subscription_ = sessions->watchActiveSession(
        uid, [this](const std::optional<ActiveSession> &session) { onActiveSessionChanged(session); },
        [this, uid](const cloud::BackEndException &error) { onListenerError(uid, error); });
}

void SessionController::stopListener()
{
    if (!subscription_)
        return;
    subscription_->remove();
    subscription_.reset();
}

void SessionController::onActiveSessionChanged(const std::optional<ActiveSession> &session)
{
    // Our own release or sign-out may change the seat too and must not pass for a loss. Without
    // the device context there is no id to compare the holder with.
    if (anyFlagSet() || !deviceContext_ || !boundUid_)
        return;
    // The outer optional is set even when the session is none, so a deleted seat is taken as the
    // answer and not read again.
    if (!isSessionOwnedByDevice(session, deviceContext_->deviceId))
        DetachedTask::start(handleRemoteKick(std::make_optional(session), std::nullopt));
}

void SessionController::onListenerError(const QString &uid, const cloud::BackEndException &error)
{
    // The tenant no longer lets this user read the seat: taken as an administrator's revocation.
    // Any other failure of the listener leaves the user signed in. A refusal that arrives after
    // this user has signed out (the back end drops the rights of a signed-out client too) is
    // about nobody and is ignored.
    if (anyFlagSet() || error.code() != QLatin1String(cloud::codes::kPermissionDenied) || boundUid_ != uid)
        return;
    // The forced notice spares the kick a seat read and an audit event, both of which would go to
    // a back end that has just refused this user.
    DetachedTask::start(handleRemoteKick(std::nullopt, adminRevokedNotice()));
}

void SessionController::didChangeAppLifecycleState(AppLifecycleState state)
{
    if (state == AppLifecycleState::resumed && boundUid_)
        DetachedTask::start(handleForeground(*boundUid_));
}

QCoro::Task<void> SessionController::handleForeground(QString uid)
{
    if (anyFlagSet())
        co_return;
    // The exception is carried out of the handler because co_await is not allowed inside a catch
    // block, and the kick below has to be awaited.
    std::exception_ptr error;
    try {
        co_await handleForegroundInternal(uid);
    } catch (...) {
        error = std::current_exception();
    }
    // Offline: the seat is not looked at; the next return tries again.
    if (!error || isConnectivityBlocked(error))
        co_return;
    // Signed out (or someone else signed in) while the check ran: its refusal says nothing
    // about the session that stands now.
    if (boundUid_ != uid)
        co_return;
    // Only a refusal means that the seat is lost; other failures go on to whoever runs this task.
    if (!isFirestorePermissionDenied(error))
        std::rethrow_exception(error);
    co_await handleRemoteKick(std::nullopt, adminRevokedNotice());
}

QCoro::Task<void> SessionController::handleForegroundInternal(QString uid)
{
    const SessionDeviceContext context = co_await ensureDeviceContext();
    SessionRepository *sessions = repository();
    if (!sessions)
        co_return;
    const std::optional<ActiveSession> seat = co_await sessions->getActiveSession(uid);
    if (!isSessionOwnedByDevice(seat, context.deviceId)) {
        co_await handleRemoteKick(std::make_optional(seat), std::nullopt);
        co_return;
    }
    const std::optional<QString> ip = co_await ipService_->fetchPublicIp();
    // The address lookup can outlast the repository, so it is taken again before the write.
    sessions = repository();
    if (!sessions)
        co_return;
    co_await sessions->updateActiveSessionLastSeen(context, ip, uid);
    const qint64 now = AppClock::instance().nowMicroseconds();
    if (shouldRecordForegroundEvent(lastForegroundEventMicroseconds_, now)) {
        // Noted before the write, so a second return during the wait adds no second event. A write
        // that fails is therefore not tried again until the interval has passed.
        lastForegroundEventMicroseconds_ = now;
        co_await appendAuditEvent(SessionEventType::foreground, uid, context, ip);
    }
}

QCoro::Task<void> SessionController::appendAuditEvent(SessionEventType type, QString uid,
                                                      std::optional<SessionDeviceContext> deviceContext,
                                                      std::optional<QString> ip)
{
    SessionRepository *sessions = repository();
    if (!sessions)
        co_return;
    SessionDeviceContext context;
    if (deviceContext)
        context = *deviceContext;
    else
        context = co_await ensureDeviceContext();
    // A caller's lookup that found no address looks the same as no lookup, so it is made once more
    // here.
    std::optional<QString> address = ip;
    if (!address)
        address = co_await ipService_->fetchPublicIp();
    // The waits above can outlast the repository (a sign-out that ends the signed-in state);
    // take it again rather than write through the one that was there before them.
    sessions = repository();
    if (!sessions)
        co_return;
    std::exception_ptr error;
    try {
        co_await sessions->appendSessionEvent(context, address, type, uid);
    } catch (...) {
        error = std::current_exception();
    }
    // A tenant that refuses the write simply gets no event.
    if (error && !isFirestorePermissionDenied(error))
        std::rethrow_exception(error);
}

QCoro::Task<void> SessionController::handleRemoteKick(std::optional<std::optional<ActiveSession>> activeSession,
                                                      std::optional<SessionRevocationNotice> forcedNotice)
{
    // Nothing bound: there is no session of ours left to revoke.
    if (remoteRevocation_ || voluntarySignOut_ || !boundUid_)
        co_return;
    // No wait lies between the check above and this line, so a loss reported by both the listener
    // and a foreground check is handled once. The guard lowers the flag on each way out,
    // exceptions included.
    remoteRevocation_ = true;
    const auto done = qScopeGuard([this] { remoteRevocation_ = false; });
    // Copied now because the steps clear boundUid_ before they finish.
    const std::optional<QString> uid = boundUid_;

    std::exception_ptr error;
    try {
        co_await handleRemoteKickSteps(activeSession, forcedNotice, uid);
    } catch (...) {
        error = std::current_exception();
    }
    if (!error)
        co_return;
    // This also catches a refusal thrown by the sign-out callback itself, which is then run a
    // second time below; the callback has to bear that.
    if (!isFirestorePermissionDenied(error))
        std::rethrow_exception(error);
    // The tenant shut this user out midway: still leave a notice and sign out.
    if (!SessionRevocationNoticeStore::instance().notice())
        storeRevocationNotice(forcedNotice.value_or(adminRevokedNotice()));
    forgetBinding();
    co_await runRemoteSignOut();
}

QCoro::Task<void> SessionController::handleRemoteKickSteps(std::optional<std::optional<ActiveSession>> activeSession,
                                                           std::optional<SessionRevocationNotice> forcedNotice,
                                                           std::optional<QString> uid)
{
    stopListener();
    // Written before the sign-out, while the user's rights may still allow it. A forced notice
    // follows a refusal, so no event is tried then.
    if (uid && !forcedNotice)
        co_await appendAuditEvent(SessionEventType::sessionRevoked, *uid);
    if (forcedNotice) {
        storeRevocationNotice(*forcedNotice);
    } else {
        // The seat comes from the record that showed the loss, or else from one read. If that read
        // is refused it stays none, and the notice names another device without details.
        std::optional<ActiveSession> seat;
        if (activeSession) {
            seat = *activeSession;
        } else if (uid) {
            if (SessionRepository *sessions = repository()) {
                std::exception_ptr error;
                try {
                    seat = co_await sessions->getActiveSession(*uid);
                } catch (...) {
                    error = std::current_exception();
                }
                if (error && !isFirestorePermissionDenied(error))
                    std::rethrow_exception(error);
            }
        }
        storeRevocationNotice(resolveSessionRevocationNotice(seat));
    }
    // Forgotten before the sign-out runs, so the release it performs finds no seat of ours and
    // never overwrites the new holder's record.
    forgetBinding();
    co_await runRemoteSignOut();
}

QCoro::Task<void> SessionController::runRemoteSignOut()
{
    if (!remoteSignOut_)
        co_return;
    // The copy stays in this coroutine's frame until the sign-out ends. Replacing remoteSignOut_
    // during the wait would otherwise destroy a lambda whose captures are still in use.
    const std::function<QCoro::Task<void>()> signOut = remoteSignOut_;
    QCoro::Task<void> done = signOut();
    co_await done;
}

QCoro::Task<void> SessionController::release(bool recordLogout)
{
    // A second call during a running release returns at once and does not wait for the first to
    // finish.
    if (!FirebaseBootstrap::isInitialized() || releasing_)
        co_return;
    releasing_ = true;
    const auto done = qScopeGuard([this] { releasing_ = false; });
    // Taken before the waits, so the event and the release concern the same user even if the
    // binding changes meanwhile.
    const std::optional<QString> uid = boundUid_;
    // Stopped before the seat is given up, so the watch does not report our own release as a loss.
    stopListener();
    if (recordLogout && uid)
        co_await appendAuditEvent(SessionEventType::logout, *uid);
    SessionRepository *sessions = repository();
    if (uid && sessions) {
        const SessionDeviceContext context = co_await ensureDeviceContext();
        co_await sessions->releaseActiveSessionIfOwned(context.deviceId, *uid);
    }
    // Skipped when a step above throws: the user then stays bound, while the guard still clears
    // releasing_.
    forgetBinding();
}

// Clearing the event time lets the first return after the next sign-in write an event at once. The
// device context is kept, as it belongs to the device and not to the user; the listener has to be
// stopped separately.
void SessionController::forgetBinding()
{
    sessionId_.reset();
    boundUid_.reset();
    lastForegroundEventMicroseconds_.reset();
}

// Until endVoluntarySignOut is called, seat changes, listener errors and foreground checks are
// ignored, so each begin needs its end even when the sign-out fails.
void SessionController::beginVoluntarySignOut()
{
    voluntarySignOut_ = true;
}

void SessionController::endVoluntarySignOut()
{
    voluntarySignOut_ = false;
}

void SessionController::beginRemoteRevocation()
{
    remoteRevocation_ = true;
}

// A kick lowers the flag by itself, but validateAndBind leaves it raised when it returns false.
// Until this is called, later losses of the seat go unnoticed.
void SessionController::endRemoteRevocation()
{
    remoteRevocation_ = false;
}

void SessionController::storeRevocationNotice(const SessionRevocationNotice &notice)
{
    SessionRevocationNoticeStore::instance().set(notice);
}

bool SessionController::isFirestorePermissionDenied(const std::exception_ptr &error)
{
    // Null is answered here because rethrowing a null pointer is undefined.
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const cloud::BackEndException &e) {
        return e.code() == QLatin1String(cloud::codes::kPermissionDenied);
    } catch (...) {
        return false;
    }
}

} // namespace features::auth
