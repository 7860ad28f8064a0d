#pragma once

#include "features/features_namespace.h"

#include <QCoroTask>

namespace features::notifications {

// The operating system's permission to show push notifications.
enum class PushAuthorizationStatus { notDetermined, denied, authorized, provisional };

// The messaging client's side of push. This build has no push: the permission is never
// determined and the client's own token is never touched.
class PushNotificationService {
public:
    QCoro::Task<PushAuthorizationStatus> getAuthorizationStatus() const;
    QCoro::Task<bool> hasOsPermission() const;
    QCoro::Task<void> deleteToken() const;
};

} // namespace features::notifications
