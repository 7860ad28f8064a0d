#pragma once

#include "core/lifecycle/app_lifecycle_observer.h"
#include "core/models/connectivity_check_result.h"

#include <QCoroTask>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>

#include <memory>
#include <functional>
#include <optional>

namespace cloud {
class BackendConnection;
}

namespace plugins {
class ConnectivityChannel;
}

namespace core {

// The app's observable state of its connection to the back end, as the last applied check left
// it. The connectivity guard, device network changes, the return to the front, the post-sign-in
// work and the user's retry feed it; the blocking overlay reads it.
class NetworkController : public QObject, public AppLifecycleObserver {
    Q_OBJECT

public:
    // The least time the retry's progress stays on screen, so it never just flickers.
    static constexpr int kMinimumRetryMilliseconds = 1200;

    static NetworkController &instance();
    static void resetForTesting();
    ~NetworkController() override;

    bool isFirebaseReachable() const { return isFirebaseReachable_; }
    // The last check failed, or the line to the firm's server is being made again.
    bool isBlocked() const { return isBlocked_ || isReconnecting_; }
    // Empty when there is nothing to say. While reconnecting, that is what they say, unless the
    // device has no network at all.
    QString blockedTitleKey() const;
    QString blockedMessageKey() const;
    // The default app's connection to the firm's server was lost and is being made again.
    bool isReconnecting() const { return isReconnecting_; }
    std::optional<ConnectivityFailureReason> failureReason() const { return failureReason_; }
    // A check started by this controller is running (one or more).
    bool isChecking() const { return isChecking_; }
    // The splash screen is on screen; the blocking overlay stays away while it is.
    bool isSplashActive() const { return isSplashActive_; }
    void setSplashActive(bool active);

    // Takes the result's values; a recovery from the blocked state with the back end reachable
    // starts the live lists again (once, however many checks report it).
    void applyCheckResult(const ConnectivityCheckResult &result);
    // For a check run elsewhere (a guarded call's): its number, taken as it starts, ...
    quint64 startCheck() { return ++checksStarted_; }
    // ... and its result, applied unless it is out of date by now: a check started later, or a
    // reconnection of the line since it started, already said what holds. Whether it was.
    bool applyCheckResult(const ConnectivityCheckResult &result, quint64 check);
    // Checks now and applies the result. In the local-only mode the all-clear result is applied
    // without probing. A check that fails leaves every value as it was and is passed on.
    QCoro::Task<ConnectivityCheckResult> checkNow();
    // The overlay's retry: ignored while a check runs; keeps `isChecking` for at least 1.2 s.
    QCoro::Task<void> retryBlockedState();
    // Watches the application's state (first call only) and, anew on every call, the device's
    // network changes; each change or return to the front checks without waiting.
    void bind();
    // Follows the default app's line to the firm's server (null: the back end runs in this
    // process). Once the line is back, a check clears a block that is left over from the outage.
    // `serverAddress` is the server as the computers were pointed at it; empty takes the
    // connection's own address.
    void followBackendConnection(const std::shared_ptr<cloud::BackendConnection> &connection,
                                 const QString &serverAddress = QString());
    // The firm's server the default app talks to, as configured; empty when the back end runs in
    // this process. What the user is told about an outage names it.
    QString serverAddress() const { return serverAddress_; }

    void didChangeAppLifecycleState(AppLifecycleState state) override;

Q_SIGNALS:
    void stateChanged();

private:
    NetworkController() = default;
    // Runs one check and applies its result unless it is out of date by the time it ends.
    QCoro::Task<ConnectivityCheckResult> checkAndApply();
    // One check more (true) or one less (false).
    void setChecking(bool checking);
    void setReconnecting(bool reconnecting);
    bool showsReconnecting() const;
    void checkInBackground();
    void subscribeToDeviceChanges(const std::shared_ptr<plugins::ConnectivityChannel> &channel);
    // True when the engine's first frame is not on screen yet; `then` runs once it is. A later
    // call for the same `wait` replaces the earlier one.
    bool deferUntilFirstFrame(QMetaObject::Connection &wait, std::function<void()> then);

    bool isFirebaseReachable_ = true;
    bool isBlocked_ = false;
    QString blockedTitleKey_;
    QString blockedMessageKey_;
    std::optional<ConnectivityFailureReason> failureReason_;
    bool isChecking_ = false;
    int checksRunning_ = 0;
    bool isReconnecting_ = false;
    // Checks are numbered as they start. A result is applied only when no later check's result
    // was, and when no reconnection came after its start (`staleUpTo_`: the last check started
    // before the newest reconnection).
    quint64 checksStarted_ = 0;
    quint64 newestApplied_ = 0;
    quint64 staleUpTo_ = 0;
    QMetaObject::Connection backendConnection_;
    QString serverAddress_;
    bool isSplashActive_ = true;
    bool bound_ = false;
    QMetaObject::Connection connectivitySubscription_;
    QMetaObject::Connection firstFrameWait_;
    QMetaObject::Connection firstFrameCheck_;
};

} // namespace core
