/*
 * Hands the detail text to std::runtime_error, converted to UTF-8, so what() returns it.
 */
#include "features/notifications/notifications_errors.h"
#include "features/features_namespace.h"

namespace features::notifications {

DesktopNotificationPluginMissingException::DesktopNotificationPluginMissingException(const QString &detail)
    : std::runtime_error(detail.toStdString())
{
}

} // namespace features::notifications
