#include "features/auth/controllers/auth_post_gate_controller.h"

// Placeholder bodies until the post-sign-in work lands.
AuthPostGateController &AuthPostGateController::instance()
{
    static AuthPostGateController *controller = new AuthPostGateController;
    return *controller;
}

void AuthPostGateController::resetForTesting()
{
    instance() = AuthPostGateController();
}

void AuthPostGateController::setSteps(AuthPostGateSteps steps) { steps_ = std::move(steps); }
void AuthPostGateController::scheduleGuestBoot(bool) {}
void AuthPostGateController::scheduleColdStartRestore(const QString &) {}
void AuthPostGateController::scheduleFreshSignIn(const QString &) {}
void AuthPostGateController::startScheduled() {}
void AuthPostGateController::reset() { ++generation_; }
