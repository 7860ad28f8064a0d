#pragma once

#include "features/features_namespace.h"

#include <QCoroTask>
#include <QString>

#include <functional>

namespace features::notifications {

// Who the application is to the desktop's notification service.
struct DesktopNotificationIdentity {
    QString appName;
    QString appUserModelId;
    QString toastActivatorGuid;
};

// One desktop notification as the platform shows it.
struct DesktopNotificationRequest {
    int id = 0;
    QString title;
    QString body;
    QString subtitle;
    QString payload;
};

// The operating system's notification service behind the local notification service, so the
// desktop's own service, a fallback and a test notifier can stand in for each other.
class DesktopNotificationPlatform {
public:
    using ClickHandler = std::function<void(QString payload)>;

    virtual ~DesktopNotificationPlatform() = default;

    // DesktopNotificationPluginMissingException when the desktop cannot show notifications.
    virtual QCoro::Task<void> initialize(DesktopNotificationIdentity identity, ClickHandler onClick) = 0;
    // A notification with the id of an earlier one replaces it.
    virtual QCoro::Task<void> show(DesktopNotificationRequest request) = 0;
};

} // namespace features::notifications
