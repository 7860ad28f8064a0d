/*
 * Answers questions about push for a build that has none. getAuthorizationStatus() gives a fixed
 * notDetermined, and hasOsPermission() derives its answer from that, so it comes out false.
 */
#include "features/notifications/services/push_notification_service.h"
#include "features/features_namespace.h"

#include "features/notifications/services/notification_platform_policy.h"

namespace features::notifications {

QCoro::Task<PushAuthorizationStatus> PushNotificationService::getAuthorizationStatus() const
{
    co_return PushAuthorizationStatus::notDetermined;
}

QCoro::Task<bool> PushNotificationService::hasOsPermission() const
{
    const PushAuthorizationStatus status = co_await getAuthorizationStatus();
    // Provisional counts as permission too; notDetermined and denied do not.
    co_return status == PushAuthorizationStatus::authorized || status == PushAuthorizationStatus::provisional;
}

QCoro::Task<void> PushNotificationService::deleteToken() const
{
    // There is no messaging client on this build.
    if (!NotificationPlatformPolicy::isPushSupported())
        co_return;
}

} // namespace features::notifications
