#pragma once

#include "features/features_namespace.h"

namespace features::notifications {

// What this build can do with notifications: the desktop inbox needs the back end, and there
// is no push.
class NotificationPlatformPolicy {
public:
    static bool isDesktopInboxSupported();
    static bool isPushSupported() { return false; }
};

} // namespace features::notifications
