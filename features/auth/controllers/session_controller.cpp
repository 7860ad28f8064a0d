#include "features/auth/controllers/session_controller.h"

// Placeholder bodies until the seat handling lands.
SessionController &SessionController::instance()
{
    static SessionController *controller = new SessionController;
    return *controller;
}

void SessionController::resetForTesting() {}

void SessionController::setRemoteSignOutCallback(std::function<QCoro::Task<void>()> callback)
{
    remoteSignOut_ = std::move(callback);
}

void SessionController::bind() {}
QCoro::Task<void> SessionController::prefetchDeviceContext() { co_return; }
QCoro::Task<void> SessionController::claimAndBind(QString) { co_return; }
QCoro::Task<bool> SessionController::validateAndBind(QString) { co_return true; }
QCoro::Task<void> SessionController::release(bool) { co_return; }
void SessionController::beginVoluntarySignOut() { voluntarySignOut_ = true; }
void SessionController::endVoluntarySignOut() { voluntarySignOut_ = false; }
void SessionController::beginRemoteRevocation() { remoteRevocation_ = true; }
void SessionController::endRemoteRevocation() { remoteRevocation_ = false; }
void SessionController::didChangeAppLifecycleState(AppLifecycleState) {}
