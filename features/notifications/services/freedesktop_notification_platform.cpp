/*
 * Shows desktop notifications over the session bus and turns a click on one back into the payload
 * it carried. initialize() chooses between the bus service and the fallback, and show() follows
 * that choice, so initialize() has to come first. On the bus route show() files the payload under
 * the id the service returns, and the click signal later finds it by that id.
 */
#include "features/notifications/services/freedesktop_notification_platform.h"
#include "features/features_namespace.h"

#include "features/notifications/notifications_errors.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QVariantMap>

#include <QCoroDBusPendingCall>

namespace features::notifications {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kDefaultAction = QStringLiteral("default");

// A service counts as present when it is running or when the bus can start it on demand; without a
// bus connection it counts as absent, and a failed query counts as a no to that one question.
bool hasNotificationService()
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    const QDBusReply<bool> registered = bus.interface()->isServiceRegistered(kService);
    if (registered.isValid() && registered.value())
        return true;
    // Many notification daemons are started on demand by the bus.
    const QDBusReply<QStringList> activatable = bus.interface()->activatableServiceNames();
    return activatable.isValid() && activatable.value().contains(kService);
}

} // namespace

FreedesktopNotificationPlatform::FreedesktopNotificationPlatform(std::shared_ptr<DesktopNotificationPlatform> fallback)
    : fallback_(std::move(fallback))
{
}

QCoro::Task<void> FreedesktopNotificationPlatform::initialize(DesktopNotificationIdentity identity, ClickHandler onClick)
{
    // Both are stored as copies because the fallback branch below moves the arguments on.
    identity_ = identity;
    onClick_ = onClick;
    if (!hasNotificationService()) {
        if (!fallback_)
            throw DesktopNotificationPluginMissingException(QStringLiteral("no notification service on the session bus"));
        usesFallback_ = true;
        // The local copy keeps the fallback alive while the coroutine is suspended, whatever
        // happens to the member meanwhile.
        std::shared_ptr<DesktopNotificationPlatform> fallback = fallback_;
        co_await fallback->initialize(std::move(identity), std::move(onClick));
        co_return;
    }
    usesFallback_ = false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    // SLOT() finds its target by name and argument types at run time, so a renamed or retyped slot
    // still compiles but no longer receives the signal.
    bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this, SLOT(onActionInvoked(uint, QString)));
    bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this, SLOT(onNotificationClosed(uint, uint)));
}

QCoro::Task<void> FreedesktopNotificationPlatform::show(DesktopNotificationRequest request)
{
    if (usesFallback_) {
        std::shared_ptr<DesktopNotificationPlatform> fallback = fallback_;
        co_await fallback->show(std::move(request));
        co_return;
    }
    // The desktop shows no subtitle of its own: it leads the body unless the body already does.
    QString body = request.body;
    // Subtitle "A-12" with body "Oak" gives "A-12", a line break and "Oak"; a body that already
    // starts with "A-12" stays as it is.
    if (!request.subtitle.isEmpty() && !body.startsWith(request.subtitle))
        body = body.isEmpty() ? request.subtitle : request.subtitle + QLatin1Char('\n') + body;

    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    const QVariantMap hints{{QStringLiteral("desktop-entry"), identity_.appUserModelId}};
    // The service fixes the order and types of these arguments, hence 0U and int(-1). Id 0 asks
    // for a new notification, while a known id replaces the one shown under it. The action list
    // holds a key and its label in turn, and -1 leaves the expiry to the server.
    call << identity_.appName << serverIds_.value(request.id, 0U) << QString() << request.title << body
         << QStringList{kDefaultAction, identity_.appName} << hints << int(-1);
    const QDBusPendingReply<uint> reply = co_await QDBusConnection::sessionBus().asyncCall(call);
    if (reply.isError())
        throw std::runtime_error(reply.error().message().toStdString());
    const uint serverId = reply.value();
    serverIds_.insert(request.id, serverId);
    // A replacement keeps its server id, so this overwrites the older payload and a click opens
    // the newest one.
    payloads_.insert(serverId, request.payload);
}

void FreedesktopNotificationPlatform::onActionInvoked(uint serverId, const QString &actionKey)
{
    // The signal can also concern other programs' notifications, so an id without a stored payload
    // is ignored.
    if (actionKey != kDefaultAction || !payloads_.contains(serverId) || !onClick_)
        return;
    onClick_(payloads_.value(serverId));
}

void FreedesktopNotificationPlatform::onNotificationClosed(uint serverId, uint /*reason*/)
{
    // The payload stays until the notification goes: some servers send the close before the
    // action, others after.
    Q_UNUSED(serverId);
}

} // namespace features::notifications
