#include "core/services/network_controller.h"

#include <memory>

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
}

void NetworkController::applyCheckResult(const ConnectivityCheckResult &result)
{
    isBlocked_ = result.failureReason().has_value();
    isFirebaseReachable_ = result.isFirebaseReachable();
    failureReason_ = result.failureReason();
    blockedTitleKey_ = result.titleKey();
    blockedMessageKey_ = result.messageKey();
    Q_EMIT stateChanged();
}
