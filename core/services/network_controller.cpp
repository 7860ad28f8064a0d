#include "core/services/network_controller.h"

#include "cloud/remote/backend_connection.h"
#include "core/firebase/firebase_bootstrap.h"
#include "core/lifecycle/app_lifecycle.h"
#include "core/services/connectivity_refresh_coordinator.h"
#include "core/services/connectivity_service.h"
#include "core/utils/app_clock.h"
#include "core/utils/detached_task.h"
#include "engine/channel_registry.h"
#include "engine/frame_presentation.h"
#include "plugins/api/channel_names.h"
#include "plugins/api/connectivity_channel.h"

#include <QDebug>
#include <QScopeGuard>

#include <chrono>
#include <memory>
#include <utility>

namespace core {

namespace {

std::unique_ptr<NetworkController> &slot()
{
    static std::unique_ptr<NetworkController> controller;
    return controller;
}

} // namespace

NetworkController &NetworkController::instance()
{
    auto &controller = slot();
    if (!controller)
        controller.reset(new NetworkController);
    return *controller;
}

void NetworkController::resetForTesting()
{
    slot().reset();
    ConnectivityRefreshCoordinator::resetForTesting();
}

NetworkController::~NetworkController()
{
    QObject::disconnect(connectivitySubscription_);
    QObject::disconnect(backendConnection_);
    QObject::disconnect(firstFrameWait_);
    QObject::disconnect(firstFrameCheck_);
    if (bound_)
        AppLifecycle::instance().removeObserver(this);
}

void NetworkController::setSplashActive(bool active)
{
    if (isSplashActive_ == active)
        return;
    isSplashActive_ = active;
    Q_EMIT stateChanged();
}

QString NetworkController::blockedTitleKey() const
{
    return showsReconnecting() ? QStringLiteral("connectivity_reconnecting_title") : blockedTitleKey_;
}

QString NetworkController::blockedMessageKey() const
{
    if (showsReconnecting())
        return QStringLiteral("connectivity_reconnecting_message");
    // The internet is not what stands between this computer and the firm's own server.
    if (failureReason_ == ConnectivityFailureReason::firebaseUnreachable && !serverAddress_.isEmpty())
        return QStringLiteral("connectivity_server_unreachable_message");
    return blockedMessageKey_;
}

bool NetworkController::showsReconnecting() const
{
    // Without any network the device's own state is the thing to fix.
    return isReconnecting_ && failureReason_ != ConnectivityFailureReason::noDeviceNetwork;
}

void NetworkController::followBackendConnection(const std::shared_ptr<cloud::BackendConnection> &connection,
                                                const QString &serverAddress)
{
    QObject::disconnect(backendConnection_);
    const QString address = !connection ? QString()
                            : serverAddress.isEmpty() ? connection->url().toString(QUrl::RemoveUserInfo)
                                                      : serverAddress;
    if (address != std::exchange(serverAddress_, address))
        Q_EMIT stateChanged();
    setReconnecting(connection && connection->isReconnecting());
    if (!connection)
        return;
    backendConnection_ = QObject::connect(connection.get(), &cloud::BackendConnection::reconnectingChanged, this,
                                          [this](bool reconnecting) {
                                              // What the checks under way find out describes the line
                                              // before this change: their results are dropped.
                                              staleUpTo_ = checksStarted_;
                                              setReconnecting(reconnecting);
                                              // What an earlier check found out during the outage no
                                              // longer holds; a check says what does.
                                              if (!reconnecting && isBlocked_)
                                                  checkInBackground();
                                          });
}

void NetworkController::setReconnecting(bool reconnecting)
{
    if (isReconnecting_ == reconnecting)
        return;
    isReconnecting_ = reconnecting;
    qDebug().noquote() << (reconnecting ? "The connection to the server was lost; reconnecting."
                                        : "The connection to the server is back.");
    Q_EMIT stateChanged();
}

void NetworkController::applyCheckResult(const ConnectivityCheckResult &result)
{
    const bool wasBlocked = isBlocked_;
    isBlocked_ = result.failureReason().has_value();
    isFirebaseReachable_ = result.isFirebaseReachable();
    failureReason_ = result.failureReason();
    blockedTitleKey_ = result.titleKey();
    blockedMessageKey_ = result.messageKey();
    Q_EMIT stateChanged();
    if (ConnectivityRefreshCoordinator::shouldRefreshLists(result, wasBlocked))
        DetachedTask::start(ConnectivityRefreshCoordinator::refreshFirebaseBackedLists());
}

QCoro::Task<ConnectivityCheckResult> NetworkController::checkNow()
{
    if (!FirebaseBootstrap::isInitialized()) {
        const ConnectivityCheckResult clear = ConnectivityCheckResult::allClear();
        applyCheckResult(clear);
        co_return clear;
    }
    setChecking(true);
    const auto checked = qScopeGuard([this] { setChecking(false); });
    auto checking = checkAndApply();
    co_return co_await checking;
}

QCoro::Task<ConnectivityCheckResult> NetworkController::checkAndApply()
{
    const quint64 number = startCheck();
    auto checking = ConnectivityService::check();
    const ConnectivityCheckResult result = co_await checking;
    applyCheckResult(result, number);
    co_return result;
}

bool NetworkController::applyCheckResult(const ConnectivityCheckResult &result, quint64 check)
{
    // A Try Again pressed while the server was away can end after the line came back and the
    // reconnection's own check was applied: its older "unreachable" would stand for a minute.
    if (check <= newestApplied_ || check <= staleUpTo_) {
        qDebug().noquote() << "A connectivity check that a later one or a reconnection overtook was not applied.";
        return false;
    }
    newestApplied_ = check;
    applyCheckResult(result);
    return true;
}

QCoro::Task<void> NetworkController::retryBlockedState()
{
    if (isChecking_)
        co_return;
    if (!FirebaseBootstrap::isInitialized()) {
        applyCheckResult(ConnectivityCheckResult::allClear());
        co_return;
    }
    AppClock &clock = AppClock::instance();
    setChecking(true);
    const auto checked = qScopeGuard([this] { setChecking(false); });
    const qint64 startedMs = clock.nowMicroseconds() / 1000;
    // A failed check also keeps the button busy for the minimum time, so the failure is held
    // until then.
    std::exception_ptr failure;
    try {
        auto checking = checkAndApply();
        co_await checking;
    } catch (...) {
        failure = std::current_exception();
    }
    const qint64 elapsedMs = clock.nowMicroseconds() / 1000 - startedMs;
    if (elapsedMs < kMinimumRetryMilliseconds) {
        auto waiting = clock.delay(std::chrono::milliseconds(kMinimumRetryMilliseconds - elapsedMs));
        co_await waiting;
    }
    if (failure)
        std::rethrow_exception(failure);
}

void NetworkController::bind()
{
    if (!bound_) {
        AppLifecycle::instance().addObserver(this);
        bound_ = true;
    }
    QObject::disconnect(connectivitySubscription_);
    auto channel = engine::ChannelRegistry::instance().lookup<plugins::ConnectivityChannel>(
        QString::fromLatin1(plugins::channels::kConnectivity));
    // Reading the device's links starts the platform's network backend, a few milliseconds of
    // library loading. The gate binds while the first frame is being built, so the subscription
    // waits until that frame is on screen; the splash's own check of the links starts well after.
    if (deferUntilFirstFrame(firstFrameWait_, [this, channel] { subscribeToDeviceChanges(channel); }))
        return;
    subscribeToDeviceChanges(channel);
}

bool NetworkController::deferUntilFirstFrame(QMetaObject::Connection &wait, std::function<void()> then)
{
    QObject::disconnect(wait);
    engine::FramePresentation *engine = engine::FramePresentation::current();
    if (!engine || engine->hasPresentedFrame())
        return false;
    wait = QObject::connect(engine, &engine::FramePresentation::framePresented, this, [&wait, then = std::move(then)] {
        QObject::disconnect(wait);
        then();
    });
    return true;
}

void NetworkController::subscribeToDeviceChanges(const std::shared_ptr<plugins::ConnectivityChannel> &channel)
{
    auto previous = std::make_shared<QList<plugins::ConnectivityKind>>(channel->checkConnectivity());
    connectivitySubscription_ = QObject::connect(
        channel.get(), &plugins::ConnectivityChannel::connectivityChanged, this,
        [this, previous](const QList<plugins::ConnectivityKind> &kinds) {
            if (kinds == *previous)
                return;
            *previous = kinds;
            checkInBackground();
        });
}

void NetworkController::didChangeAppLifecycleState(AppLifecycleState state)
{
    if (state == AppLifecycleState::resumed)
        checkInBackground();
}

void NetworkController::setChecking(bool checking)
{
    // Counted: a background check that ends while the user's Try Again still runs leaves it
    // showing its progress.
    checksRunning_ += checking ? 1 : -1;
    if (isChecking_ == (checksRunning_ > 0))
        return;
    isChecking_ = checksRunning_ > 0;
    Q_EMIT stateChanged();
}

void NetworkController::checkInBackground()
{
    // Showing the window for the first time makes the application active, which counts as a
    // return to the front; the check it asks for reads the device's links, and so waits for the
    // first frame like the subscription does.
    if (deferUntilFirstFrame(firstFrameCheck_, [this] { checkInBackground(); }))
        return;
    // Nobody awaits these checks: a failure goes to the error handler.
    DetachedTask::start([](NetworkController *controller) -> QCoro::Task<void> {
        auto checking = controller->checkNow();
        co_await checking;
    }(this));
}

} // namespace core
