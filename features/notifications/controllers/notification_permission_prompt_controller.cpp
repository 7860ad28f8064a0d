/*
 * Works out whether a user should be asked about notifications from the platform policy, the
 * user's visible switches and the push controller's permission state. It keeps no state of its
 * own, so each answer is worked out afresh.
 */
#include "features/notifications/controllers/notification_permission_prompt_controller.h"
#include "features/features_namespace.h"

#include "features/notifications/controllers/push_notification_controller.h"
#include "features/notifications/services/notification_platform_policy.h"
#include "features/notifications/domain/notification_preference_visibility.h"

namespace features::notifications {

NotificationPermissionPromptController &NotificationPermissionPromptController::instance()
{
    static NotificationPermissionPromptController controller;
    return controller;
}

QCoro::Task<bool> NotificationPermissionPromptController::shouldShowSettingsBanner(auth::AppUser user) const
{
    // These two tests need no waiting and come first, so the push controller is not asked when
    // either already rules the banner out.
    if (!NotificationPlatformPolicy::isPushSupported() || !NotificationPreferenceVisibility::hasAnyVisible(user))
        co_return false;
    const bool permitted = co_await PushNotificationController::instance().hasOsPermission();
    co_return !permitted;
}

QCoro::Task<bool> NotificationPermissionPromptController::shouldOpenSystemSettingsForEnableAction() const
{
    // Only notDetermined gives false; every other status gives true.
    const PushAuthorizationStatus status = co_await PushNotificationController::instance().getAuthorizationStatus();
    co_return status != PushAuthorizationStatus::notDetermined;
}

QCoro::Task<void> NotificationPermissionPromptController::enable() const
{
    // The bare co_return makes this a coroutine, so the caller gets a task that completes without
    // doing anything.
    co_return;
}

} // namespace features::notifications
