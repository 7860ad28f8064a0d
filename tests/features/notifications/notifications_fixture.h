/*
 * Gives the notification tests two registered firms, a clock and a desktop under their control,
 * and a navigation service connected to the app shell. An inbox entry written by a test is picked
 * up by the listening inbox controller and shown on the recording platform; a click there goes
 * through the navigation service to the hooks, which select a tab or add a line to `opened`. The
 * controllers and services are shared instances, so SetUp resets them before configuring them. A
 * test signs in first and then starts the inbox.
 */
#pragma once

#include "core/utils/detached_task.h"
#include "features/notifications/controllers/desktop_notification_inbox_controller.h"
#include "features/notifications/controllers/push_notification_controller.h"
#include "features/notifications/domain/notification_payload.h"
#include "features/notifications/services/desktop_local_notification_service.h"
#include "features/notifications/services/notification_navigation_service.h"
#include "features/offers/controllers/offers_list_controller.h"
#include "features/offers/repositories/offer_repositories.h"
#include "tests/core/support/manual_clock.h"
#include "tests/features/auth/accounts_fixture.h"
#include "tests/features/notifications/recording_notification_platform.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/navigation_service.h"
#include "ui/shell/app_shell_controller.h"

#include <memory>

namespace notificationstest {

using namespace accounts;
using namespace features::notifications;

// Two firms on the real back end: the first with its founder and a staff member, the second
// with its founder. The desktop is the test notifier, time is a manual clock, and a root
// navigator is mounted so a click can lead somewhere.
class NotificationsFixture : public AccountsFixture {
protected:
    void SetUp() override
    {
        AccountsFixture::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function only, so it has to
        // be checked here before the back end is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        offers::OfferRepositories::install();
        // From here on the app reads the same clock that writeEntry() takes its timestamps from.
        AppClock::setInstanceForTesting(clock);
        std::tie(firm, founder) = registerFirm(QStringLiteral("founder@firm.test"));
        staff = addStaff(firm, QStringLiteral("staff@firm.test"), {{"createOrders", true}});
        std::tie(otherFirm, otherFounder) = registerFirm(QStringLiteral("founder@other.test"));
        // The resets come before setPlatform() and setHooks() below, because a later reset would
        // discard what those calls configure.
        DesktopNotificationInboxController::resetForTesting();
        DesktopLocalNotificationService::resetForTesting();
        NotificationNavigationService::resetForTesting();
        PushNotificationController::resetForTesting();
        offers::OffersListController::resetInstanceForTesting();
        DesktopLocalNotificationService::instance().setPlatform(platform);
        NavigationService::setNavigator(&navigator);
        NotificationNavigationHooks hooks;
        // The pointer is read at each call, so a test can unmount and remount the navigator after
        // the hooks are set.
        hooks.navigatorReady = [] { return NavigationService::navigator() != nullptr; };
        hooks.openOrdersTab = [] { AppShellController::instance().openOrdersTab(); };
        hooks.openOffersTab = [] { AppShellController::instance().openOffersTab(); };
        hooks.openSettingsTab = [] { AppShellController::instance().openSettingsTab(); };
        // Records the push instead of opening a page. The hook captures the fixture, so the
        // navigation service must be reset before the fixture is gone; TearDown does this.
        hooks.pushAnnouncementDetail = [this](QString id) -> QCoro::Task<void> {
            opened << QStringLiteral("announcement ") + id;
            co_return;
        };
        hooks.pushOfferDetail = [this](offers::Offer offer) -> QCoro::Task<void> {
            opened << QStringLiteral("offer ") + offer.id;
            co_return;
        };
        NotificationNavigationService::instance().setHooks(hooks);
    }

    void TearDown() override
    {
        // The order matters: the inbox, as the source of notifications, goes first, and workers
        // are waited for before the services they may still use are reset.
        DesktopNotificationInboxController::resetForTesting();
        // The navigator is a member of this fixture, so the global pointer to it must not outlast
        // the test.
        NavigationService::setNavigator(nullptr);
        testsupport::waitForIdleWorkers();
        NotificationNavigationService::resetForTesting();
        DesktopLocalNotificationService::resetForTesting();
        offers::OffersListController::resetInstanceForTesting();
        AccountsFixture::TearDown();
    }

    void signInAs(const QString &email)
    {
        succeed(controller().signIn(email, QString::fromLatin1(kPassword)));
        ASSERT_TRUE(controller().currentUser().has_value());
    }

    // An inbox entry written by the back end `secondsAfterNow` from the clock's present.
    void writeEntry(const QString &company, const QString &uid, const QString &id, cloud::MapValue fields, int secondsAfterNow = 1)
    {
        // Replaces any createdAt the caller passed. With the clock at 5,000,000 microseconds, the
        // default of one second gives 6,000,000; a negative offset gives an entry from the past.
        // Without the widening to qint64, the product would overflow an int from 2,148 seconds on.
        fields[QStringLiteral("createdAt")] =
            cloud::Timestamp::fromMicrosecondsSinceEpoch(clock->nowMicroseconds() + qint64(secondsAfterNow) * 1'000'000);
        succeed(store->doc(QStringLiteral("companies/%1/users/%2/notification_inbox/%3").arg(company, uid, id)).set(fields));
    }

    // Holds just the fields that an order payload needs, with no title or body, unlike
    // announcementEntry().
    static cloud::MapValue orderEntry(const QString &company, const QString &orderId, const QString &type = QStringLiteral("order_created"))
    {
        return {{QStringLiteral("type"), type}, {QStringLiteral("companyId"), company},
                {QStringLiteral("route"), QStringLiteral("order_detail")}, {QStringLiteral("orderId"), orderId}};
    }

    static cloud::MapValue announcementEntry(const QString &company, const QString &announcementId)
    {
        return {{QStringLiteral("type"), QStringLiteral("announcement")}, {QStringLiteral("companyId"), company},
                {QStringLiteral("route"), QStringLiteral("announcement_detail")}, {QStringLiteral("announcementId"), announcementId},
                {QStringLiteral("title"), QStringLiteral("Holiday")}, {QStringLiteral("body"), QStringLiteral("Closed on Friday")}};
    }

    // Entries are stored per firm and user, so sign in first.
    void startInbox() { QCoro::waitFor(DesktopNotificationInboxController::instance().startListening()); }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<RecordingNotificationPlatform> platform = std::make_shared<RecordingNotificationPlatform>();
    AppNavigator navigator;
    // Pages the push hooks were asked to open, oldest first, for example "announcement ann-1".
    QStringList opened;
    // Ids for building document paths: the two firms go in as companies, the others as users.
    QString firm, founder, staff, otherFirm, otherFounder;
};

} // namespace notificationstest
