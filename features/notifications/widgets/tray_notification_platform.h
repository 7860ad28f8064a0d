#pragma once

#include "features/features_namespace.h"
#include "features/notifications/services/desktop_notification_platform.h"

#include <QObject>
#include <QString>

class QSystemTrayIcon;

namespace features::notifications {

// Notifications as messages of a tray icon, for desktops whose session bus has no notification
// service. A tray message has no id of its own: the newest one is the one a click opens.
class TrayNotificationPlatform : public QObject, public DesktopNotificationPlatform {
    Q_OBJECT
public:
    TrayNotificationPlatform();
    ~TrayNotificationPlatform() override;

    QCoro::Task<void> initialize(DesktopNotificationIdentity identity, ClickHandler onClick) override;
    QCoro::Task<void> show(DesktopNotificationRequest request) override;

private:
    QSystemTrayIcon *tray_ = nullptr;
    ClickHandler onClick_;
    QString lastPayload_;
};

} // namespace features::notifications
