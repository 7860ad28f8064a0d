#pragma once

#include "features/auth/services/device_identity_service.h"
#include "features/features_namespace.h"
#include "features/notifications/services/push_notification_service.h"
#include "features/notifications/services/push_token_service.h"

#include <QCoroTask>

namespace features::notifications {

// What this build keeps of push: removing the device's token record when the session ends.
class PushNotificationController {
public:
    static PushNotificationController &instance();
    // Tests: the next instance() is a fresh controller.
    static void resetForTesting();

    // Touches no stored data.
    void reset();
    // Resets, then removes the device's token record of the signed-in user; never fails.
    QCoro::Task<void> deleteTokenIfNeeded();

    QCoro::Task<PushAuthorizationStatus> getAuthorizationStatus() const;
    QCoro::Task<bool> hasOsPermission() const;

private:
    PushNotificationController() = default;

    QCoro::Task<void> deleteToken(QString uid);

    PushNotificationService pushService_;
    PushTokenService tokenService_;
    auth::DeviceIdentityService deviceIdentity_;
    bool permissionRequested_ = false;
    bool tokenRegistered_ = false;
};

} // namespace features::notifications
