/*
 * Turns notification payloads into desktop notifications and leads a click back to the screen
 * concerned. showNotification() wraps show(), which initialises the platform when needed, fills a
 * request with id, texts and encoded payload, and hands it over. That encoded payload comes back
 * on a click, where handleNotificationResponse() decodes it and starts the navigation. All of this
 * runs on one lazily built instance, and setPlatform() has to supply a platform before anything
 * can be shown.
 */
#include "features/notifications/services/desktop_local_notification_service.h"
#include "features/features_namespace.h"

#include "core/utils/caught.h"
#include "core/utils/detached_task.h"
#include "core/utils/error_description.h"
#include "features/notifications/notifications_errors.h"
#include "features/notifications/services/notification_navigation_service.h"
#include "features/notifications/services/notification_platform_policy.h"
#include "features/notifications/utils/notification_display_copy.h"

#include <QDebug>
#include <QHash>
#include "core/startup/hook_audit.h"

namespace features::notifications {

namespace {

// A function-local static is built on first use, so the service can be reached whatever the order
// of static initialisation.
std::unique_ptr<DesktopLocalNotificationService> &slot()
{
    static std::unique_ptr<DesktopLocalNotificationService> service;
    return service;
}

const core::HookAudit::Registration desktopNotificationPlatformAudit("DesktopLocalNotificationService",
                                                                    [](core::HookAudit::Sheet &sheet) {
                                                                        // The instance is fetched inside the lambda, so the
                                                                        // sheet gets the platform held when the lambda runs.
                                                                        // The service is created then if there is none yet.
                                                                        sheet.hook("platform", DesktopLocalNotificationService::instance().platform());
                                                                    });

// The pointer must hold an exception, since std::rethrow_exception does not accept a null one;
// callers test for an error first.
bool isPluginMissing(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const DesktopNotificationPluginMissingException &) {
        return true;
    } catch (...) {
        return false;
    }
}

void logPluginMissing(const std::exception_ptr &error)
{
    qDebug().noquote() << QStringLiteral("Desktop notification plugin missing: ") + describeError(error);
}

} // namespace

DesktopLocalNotificationService &DesktopLocalNotificationService::instance()
{
    if (!slot())
        slot().reset(new DesktopLocalNotificationService());
    return *slot();
}

void DesktopLocalNotificationService::resetForTesting()
{
    slot().reset();
}

void DesktopLocalNotificationService::setPlatform(std::shared_ptr<DesktopNotificationPlatform> platform)
{
    platform_ = std::move(platform);
    // The flag belongs to the platform just replaced, so the next ensureInitialized() has to
    // initialise the new one.
    initialized_ = false;
}

QCoro::Task<void> DesktopLocalNotificationService::ensureInitialized()
{
    if (!NotificationPlatformPolicy::isDesktopInboxSupported() || initialized_)
        co_return;
    if (!platform_) {
        logPluginMissing(std::make_exception_ptr(
            DesktopNotificationPluginMissingException(QStringLiteral("no desktop notification service"))));
        co_return;
    }
    // The local reference keeps this platform alive during the wait, even if setPlatform()
    // replaces the member, and lets the comparison below notice the swap.
    std::shared_ptr<DesktopNotificationPlatform> platform = platform_;
    DesktopNotificationIdentity identity{QString::fromLatin1(kAppName), QString::fromLatin1(kAppUserModelId),
                                         QString::fromLatin1(kToastActivatorGuid)};
    const Caught<void> initialized = co_await caught(platform->initialize(std::move(identity), &handleNotificationResponse));
    if (initialized.error) {
        // Both failure paths leave initialized_ false, which is what makes the next call try
        // again.
        if (!isPluginMissing(initialized.error))
            std::rethrow_exception(initialized.error);
        logPluginMissing(initialized.error);
        co_return;
    }
    // A platform replaced meanwhile was initialised by nobody.
    if (platform == platform_)
        initialized_ = true;
}

QCoro::Task<void> DesktopLocalNotificationService::showNotification(std::optional<QString> body, NotificationPayload payload,
                                                                    std::optional<QString> title)
{
    const Caught<void> shown = co_await caught(show(std::move(body), std::move(payload), std::move(title)));
    if (!shown.error)
        co_return;
    if (isPluginMissing(shown.error))
        logPluginMissing(shown.error);
    else
        qDebug().noquote() << QStringLiteral("Desktop notification failed: ") + describeError(shown.error) + QLatin1Char('\n');
}

QCoro::Task<void> DesktopLocalNotificationService::show(std::optional<QString> body, NotificationPayload payload,
                                                        std::optional<QString> title)
{
    if (!NotificationPlatformPolicy::isDesktopInboxSupported())
        co_return;
    co_await ensureInitialized();
    // ensureInitialized() only logs a missing service and returns normally, so the flag has to be
    // checked here. It is also false when the platform was replaced during the wait.
    if (!initialized_ || !platform_)
        throw DesktopNotificationPluginMissingException(QStringLiteral("no desktop notification service"));

    DesktopNotificationRequest request;
    request.id = notificationIdFor(payload);
    request.title = NotificationDisplayCopy::resolveTitle(title, payload);
    // A body of blanks counts as none: "  " trims to nothing and the text is resolved from the
    // payload, while " Ready " is shown as "Ready".
    const QString trimmedBody = body ? body->trimmed() : QString();
    request.body = trimmedBody.isEmpty() ? NotificationDisplayCopy::resolveAndroidBody(body, payload) : trimmedBody;
    request.subtitle = NotificationDisplayCopy::resolveSubtitle(payload);
    request.payload = payload.encodeTapPayload();
    std::shared_ptr<DesktopNotificationPlatform> platform = platform_;
    co_await platform->show(std::move(request));
}

int DesktopLocalNotificationService::notificationIdFor(const NotificationPayload &payload)
{
    // The first id present wins: order, then offer, then announcement. Two payloads of the same
    // type about the same order therefore share an id, and the later notification replaces the
    // earlier one.
    const std::optional<QString> keyId = payload.orderId() ? payload.orderId()
        : payload.offerId()                                ? payload.offerId()
                                                           : payload.announcementId();
    // Seeded with 0 so an id stays the same for the whole run whatever the process seed is.
    const size_t combined = qHashMulti(0, payload.type().value_or(QString()), keyId.value_or(QString()), keyId.has_value());
    // Keeps the id within 0 to 2147483646, so it fits a non-negative int; a hash of 2147483648
    // becomes 1.
    return int(combined % 0x7fffffffU);
}

void DesktopLocalNotificationService::handleNotificationResponse(const QString &payload)
{
    const std::optional<NotificationPayload> decoded = NotificationPayload::decodeTapPayload(payload);
    // A click whose payload cannot be decoded opens nothing.
    if (!decoded)
        return;
    // The click handler is a plain function and cannot await, so the navigation runs detached.
    DetachedTask::start(NotificationNavigationService::instance().openPayload(*decoded));
}

} // namespace features::notifications
