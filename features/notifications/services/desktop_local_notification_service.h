#pragma once

#include "features/features_namespace.h"
#include "features/notifications/domain/notification_payload.h"
#include "features/notifications/services/desktop_notification_platform.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace features::notifications {

// Shows inbox entries as desktop notifications and opens a clicked one's screen.
class DesktopLocalNotificationService {
public:
    static constexpr const char *kAppName = "Korvaline";
    static constexpr const char *kAppUserModelId = "com.brenvoxdev.korvaline";
    static constexpr const char *kToastActivatorGuid = "a7c3e8f1-2b4d-4e9a-9c1f-6d8e0a2b4c5d";

    static DesktopLocalNotificationService &instance();
    // Tests: the next instance() is a fresh service.
    static void resetForTesting();

    // The desktop's notification service; none behaves as a desktop without one.
    void setPlatform(std::shared_ptr<DesktopNotificationPlatform> platform);
    const std::shared_ptr<DesktopNotificationPlatform> &platform() const { return platform_; }

    // A desktop without notifications is logged and tried again at the next call; other
    // failures propagate.
    QCoro::Task<void> ensureInitialized();
    // Never fails: failures are logged.
    QCoro::Task<void> showNotification(std::optional<QString> body, NotificationPayload payload, std::optional<QString> title);

    bool isInitialized() const { return initialized_; }

private:
    DesktopLocalNotificationService() = default;

    static int notificationIdFor(const NotificationPayload &payload);
    static void handleNotificationResponse(const QString &payload);
    QCoro::Task<void> show(std::optional<QString> body, NotificationPayload payload, std::optional<QString> title);

    std::shared_ptr<DesktopNotificationPlatform> platform_;
    bool initialized_ = false;
};

} // namespace features::notifications
