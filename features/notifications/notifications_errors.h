#pragma once

#include "features/features_namespace.h"

#include <QString>

#include <stdexcept>

namespace features::notifications {

// The desktop has no way to show notifications (no notification service on the session bus and
// no system tray). The inbox keeps listening; nothing pops up.
class DesktopNotificationPluginMissingException : public std::runtime_error {
public:
    explicit DesktopNotificationPluginMissingException(const QString &detail);
};

} // namespace features::notifications
