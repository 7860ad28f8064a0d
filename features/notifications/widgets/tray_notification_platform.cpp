/*
 * Shows notifications as messages of one tray icon, which initialize() creates and show() uses, so
 * initialize() must have succeeded first. A click does not say which message it belongs to, so the
 * handler gets lastPayload_, which show() replaces each time.
 */
#include "features/notifications/widgets/tray_notification_platform.h"
#include "features/features_namespace.h"

#include "features/notifications/notifications_errors.h"

#include <QApplication>
#include <QSystemTrayIcon>

namespace features::notifications {

TrayNotificationPlatform::TrayNotificationPlatform() = default;

TrayNotificationPlatform::~TrayNotificationPlatform()
{
    // The icon has no parent to delete it; if it was never created, deleting the null pointer does
    // nothing.
    delete tray_;
}

QCoro::Task<void> TrayNotificationPlatform::initialize(DesktopNotificationIdentity identity, ClickHandler onClick)
{
    if (!QSystemTrayIcon::isSystemTrayAvailable() || !QSystemTrayIcon::supportsMessages())
        throw DesktopNotificationPluginMissingException(QStringLiteral("no system tray"));
    onClick_ = std::move(onClick);
    // A repeated call keeps the icon and its one connection and swaps only the handler, so a click
    // is reported once.
    if (!tray_) {
        tray_ = new QSystemTrayIcon(QApplication::windowIcon());
        tray_->setToolTip(identity.appName);
        connect(tray_, &QSystemTrayIcon::messageClicked, this, [this] {
            if (onClick_)
                onClick_(lastPayload_);
        });
        tray_->show();
    }
    co_return;
}

QCoro::Task<void> TrayNotificationPlatform::show(DesktopNotificationRequest request)
{
    QString body = request.body;
    if (!request.subtitle.isEmpty() && !body.startsWith(request.subtitle))
        body = body.isEmpty() ? request.subtitle : request.subtitle + QLatin1Char('\n') + body;
    lastPayload_ = request.payload;
    tray_->showMessage(request.title, body, QSystemTrayIcon::Information);
    co_return;
}

} // namespace features::notifications
