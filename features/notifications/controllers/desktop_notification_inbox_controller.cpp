#include "features/notifications/controllers/desktop_notification_inbox_controller.h"
#include "features/features_namespace.h"

#include "cloud/documents/timestamp.h"
#include "core/firebase/company_context.h"
#include "core/stores/app_settings.h"
#include "core/utils/app_clock.h"
#include "core/utils/caught.h"
#include "core/utils/detached_task.h"
#include "core/utils/error_description.h"
#include "features/auth/controllers/auth_controller.h"
#include "features/notifications/services/back_end_time_service.h"
#include "features/notifications/services/desktop_local_notification_service.h"
#include "features/notifications/services/notification_language_service.h"
#include "features/notifications/services/notification_navigation_service.h"
#include "features/notifications/services/notification_platform_policy.h"

#include <QDebug>

#include <memory>

namespace features::notifications {

namespace {

std::unique_ptr<DesktopNotificationInboxController> &slot()
{
    static std::unique_ptr<DesktopNotificationInboxController> controller;
    return controller;
}

QString signedInUid()
{
    const std::optional<auth::AppUser> &user = auth::AuthController::instance().currentUser();
    return user ? user->id() : QString();
}

QString activeCompanyId()
{
    const CompanyContext &context = CompanyContext::instance();
    return context.isResolved() ? context.companyId() : QString();
}

// The back end words this user's notifications in the language recorded here. A failure only
// leaves the back end on the language recorded before (or its own), so it is logged, not shown.
QCoro::Task<void> recordLanguage(QString uid)
{
    const Caught<void> recorded = co_await caught(NotificationLanguageService::record(uid, AppSettings::instance().locale()));
    if (recorded.error)
        qDebug().noquote() << QStringLiteral("Notification language not recorded: ") + describeError(recorded.error);
}

} // namespace

DesktopNotificationInboxController &DesktopNotificationInboxController::instance()
{
    if (!slot())
        slot().reset(new DesktopNotificationInboxController());
    return *slot();
}

void DesktopNotificationInboxController::resetForTesting()
{
    if (slot())
        slot()->stopListening();
    slot().reset();
}

QCoro::Task<void> DesktopNotificationInboxController::startListening()
{
    if (!NotificationPlatformPolicy::isDesktopInboxSupported() || !auth::AuthController::instance().currentUser()
        || activeCompanyId().isEmpty() || starting_ || subscription_)
        co_return;
    starting_ = true;
    const StartTicket ticket{generation_, signedInUid(), activeCompanyId()};
    if (ticket.uid.isEmpty()) {
        endStart(ticket);
        co_return;
    }

    const Caught<void> initialized = co_await caught(DesktopLocalNotificationService::instance().ensureInitialized());
    if (initialized.error || !isCurrent(ticket)) {
        endStart(ticket);
        co_return;
    }
    // A pending click opens its page now, and the listener does not wait for that page to be
    // closed: entries arriving meanwhile would otherwise be older than the start and never shown.
    DetachedTask::start(NotificationNavigationService::instance().processPendingIfNeeded());

    // Entries are stamped with the back end's clock, so the listener starts from the back end's
    // time: by this computer's clock, one running ahead would miss every entry until the back end
    // caught up. Only when the back end cannot say does the computer's clock stand in.
    auto asking = BackEndTimeService::now();
    const std::optional<cloud::Timestamp> backEndNow = co_await asking;
    if (!isCurrent(ticket)) {
        endStart(ticket);
        co_return;
    }
    const cloud::Timestamp start = backEndNow.value_or(cloud::Timestamp::fromMicrosecondsSinceEpoch(AppClock::instance().nowMicroseconds()));
    shownIds_.clear();
    try {
        subscription_ = service_.watchNewEntries(
            start, ticket.uid, [this](const cloud::QuerySnapshot &snapshot) { handleSnapshot(snapshot); }, [] {});
    } catch (...) {
        // No firm any more, or the back end refused the query: the next sign-in starts again.
    }
    endStart(ticket);
    if (!subscription_)
        co_return;
    // Entries are worded for this user by the back end, in the language this computer shows
    // now and after every change of it while the session lasts. The sign-in's other work does
    // not wait for that write.
    const QString uid = ticket.uid;
    languageWatch_ = QObject::connect(&AppSettings::instance(), &AppSettings::localeChanged, &AppSettings::instance(),
                                      [uid] { DetachedTask::start(recordLanguage(uid)); });
    DetachedTask::start(recordLanguage(uid));
}

void DesktopNotificationInboxController::stopListening()
{
    ++generation_;
    QObject::disconnect(languageWatch_);
    if (subscription_)
        subscription_->remove();
    subscription_.reset();
    shownIds_.clear();
    starting_ = false;
}

bool DesktopNotificationInboxController::isCurrent(const StartTicket &ticket) const
{
    return ticket.generation == generation_ && signedInUid() == ticket.uid && activeCompanyId() == ticket.companyId;
}

void DesktopNotificationInboxController::endStart(const StartTicket &ticket)
{
    // A stop has already cleared the flag, and a newer start may hold it now.
    if (ticket.generation == generation_)
        starting_ = false;
}

void DesktopNotificationInboxController::handleSnapshot(const cloud::QuerySnapshot &snapshot)
{
    for (const cloud::DocumentChange &change : snapshot.docChanges()) {
        if (change.type() != cloud::DocumentChange::Type::Added)
            continue;
        const QString id = change.document().id();
        if (shownIds_.contains(id))
            continue;
        std::optional<DesktopInboxNotification> entry = DesktopNotificationInboxService::parseDocument(change.document());
        if (!entry)
            continue;
        shownIds_.insert(id);
        DetachedTask::start(DesktopLocalNotificationService::instance().showNotification(entry->body, entry->payload, entry->title));
    }
}

} // namespace features::notifications
