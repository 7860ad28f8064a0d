/*
 * Removes a device's push registration when a session ends and passes permission questions on to
 * the push service. The single instance is built on first use and lives in a slot that tests can
 * empty. deleteTokenIfNeeded clears the flags, checks that there is a user and an initialized
 * Firebase, and then hands over to deleteToken.
 */
#include "features/notifications/controllers/push_notification_controller.h"
#include "features/features_namespace.h"

#include "core/firebase/firebase_bootstrap.h"
#include "core/utils/caught.h"
#include "features/auth/controllers/auth_controller.h"

#include <memory>

namespace features::notifications {

namespace {

std::unique_ptr<PushNotificationController> &slot()
{
    static std::unique_ptr<PushNotificationController> controller;
    return controller;
}

} // namespace

PushNotificationController &PushNotificationController::instance()
{
    // Uses reset with new because std::make_unique cannot reach the private constructor.
    if (!slot())
        slot().reset(new PushNotificationController());
    return *slot();
}

void PushNotificationController::resetForTesting()
{
    // A reference taken from instance() earlier is no longer valid after this.
    slot().reset();
}

void PushNotificationController::reset()
{
    permissionRequested_ = false;
    tokenRegistered_ = false;
}

QCoro::Task<void> PushNotificationController::deleteTokenIfNeeded()
{
    // Comes before the checks, so the flags are cleared even when nobody is signed in.
    reset();
    const std::optional<auth::AppUser> &user = auth::AuthController::instance().currentUser();
    if (!user || user->id().isEmpty() || !FirebaseBootstrap::isInitialized())
        co_return;
    // Sign-out goes on whatever happens to the token record.
    co_await caught(deleteToken(user->id()));
}

QCoro::Task<void> PushNotificationController::deleteToken(QString uid)
{
    // The steps run strictly in turn, and a throw in one skips those after it.
    const QString deviceId = co_await deviceIdentity_.getDeviceId();
    co_await tokenService_.deleteToken(uid, deviceId);
    co_await pushService_.deleteToken();
}

QCoro::Task<PushAuthorizationStatus> PushNotificationController::getAuthorizationStatus() const
{
    return pushService_.getAuthorizationStatus();
}

QCoro::Task<bool> PushNotificationController::hasOsPermission() const
{
    return pushService_.hasOsPermission();
}

} // namespace features::notifications
