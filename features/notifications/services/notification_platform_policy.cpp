/*
 * Answers whether the desktop inbox can be used, which is the case exactly when Firebase is
 * initialised.
 */
#include "features/notifications/services/notification_platform_policy.h"
#include "features/features_namespace.h"

#include "core/firebase/firebase_bootstrap.h"

namespace features::notifications {

bool NotificationPlatformPolicy::isDesktopInboxSupported()
{
    return FirebaseBootstrap::isInitialized();
}

} // namespace features::notifications
