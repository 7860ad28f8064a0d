#pragma once

#include "core/app/app_lifecycle_observer.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>

// Keeps the signed-in user on one device at a time: claims the user's seat at sign-in, checks
// it at a cold start, watches it while signed in, refreshes it when the application returns to
// the front, and gives it up at sign-out. When another device or an administrator takes the
// seat it leaves a notice for the sign-in screen and runs the remote sign-out.
class SessionController : public QObject, public AppLifecycleObserver {
    Q_OBJECT

public:
    static SessionController &instance();
    static void resetForTesting();

    // What to run when the seat is lost (the authentication controller's remote sign-out).
    void setRemoteSignOutCallback(std::function<QCoro::Task<void>()> callback);

    void bind();
    QCoro::Task<void> prefetchDeviceContext();
    QCoro::Task<void> claimAndBind(QString uid);
    QCoro::Task<bool> validateAndBind(QString uid);
    QCoro::Task<void> release(bool recordLogout = false);

    void beginVoluntarySignOut();
    void endVoluntarySignOut();
    void beginRemoteRevocation();
    void endRemoteRevocation();
    bool isRemoteRevocationInProgress() const { return remoteRevocation_; }
    bool isVoluntarySignOutInProgress() const { return voluntarySignOut_; }

    void didChangeAppLifecycleState(AppLifecycleState state) override;

private:
    SessionController() = default;

    std::function<QCoro::Task<void>()> remoteSignOut_;
    bool remoteRevocation_ = false;
    bool voluntarySignOut_ = false;
};
