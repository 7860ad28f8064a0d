#pragma once

#include "features/features_namespace.h"
#include "features/notifications/services/desktop_notification_platform.h"

#include <QHash>
#include <QObject>

#include <memory>

namespace features::notifications {

// Desktop notifications through the session bus's org.freedesktop.Notifications service. A
// click on a notification (its default action) hands back the payload it was shown with. When
// the bus has no notification service, `fallback` shows them instead; without one either the
// desktop has no notifications.
class FreedesktopNotificationPlatform : public QObject, public DesktopNotificationPlatform {
    Q_OBJECT
public:
    explicit FreedesktopNotificationPlatform(std::shared_ptr<DesktopNotificationPlatform> fallback = nullptr);

    QCoro::Task<void> initialize(DesktopNotificationIdentity identity, ClickHandler onClick) override;
    QCoro::Task<void> show(DesktopNotificationRequest request) override;

private Q_SLOTS:
    void onActionInvoked(uint serverId, const QString &actionKey);
    void onNotificationClosed(uint serverId, uint reason);

private:
    std::shared_ptr<DesktopNotificationPlatform> fallback_;
    bool usesFallback_ = false;
    DesktopNotificationIdentity identity_;
    ClickHandler onClick_;
    // Our id -> the service's id of the notification it shows now, so a newer one replaces it.
    QHash<int, uint> serverIds_;
    // The service's id -> the payload of the notification shown under it.
    QHash<uint, QString> payloads_;
};

} // namespace features::notifications
