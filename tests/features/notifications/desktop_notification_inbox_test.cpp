#include "tests/features/notifications/notifications_fixture.h"

#include "cloud/documents/field_value.h"
#include "features/notifications/backend/back_end_time_functions.h"
#include "features/notifications/services/desktop_notification_inbox_service.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace notificationstest;

namespace {

class DesktopNotificationInboxTest : public NotificationsFixture {};

} // namespace

// Entries written after the start show once each; older, unparsable and modified ones never.
TEST_F(DesktopNotificationInboxTest, ShowsEachNewEntryOncePerListeningPeriod)
{
    signInAs(QStringLiteral("staff@firm.test"));
    writeEntry(firm, staff, QStringLiteral("old"), orderEntry(firm, QStringLiteral("o0")), -5);
    startInbox();
    ASSERT_TRUE(DesktopNotificationInboxController::instance().isListening());
    EXPECT_EQ(platform->identity_.appName, QStringLiteral("Korvaline"));

    // One at a time, so the notifications come in the order of the entries.
    const auto deliver = [this](const QString &id, const cloud::MapValue &fields, int expectedShown) {
        writeEntry(firm, staff, id, fields);
        return testsupport::waitUntil([this, expectedShown] { return platform->shown.size() == expectedShown; });
    };
    ASSERT_TRUE(deliver(QStringLiteral("e1"), orderEntry(firm, QStringLiteral("o1")), 1));
    writeEntry(firm, staff, QStringLiteral("bad"), {{QStringLiteral("type"), QStringLiteral("order_created")},
                                                    {QStringLiteral("companyId"), firm},
                                                    {QStringLiteral("route"), QStringLiteral("order_detail")}});
    cloud::MapValue second = orderEntry(firm, QStringLiteral("o1"));
    second[QStringLiteral("orderNumber")] = QStringLiteral("42");
    second[QStringLiteral("workOrderLabel")] = QStringLiteral("WO-7");
    second[QStringLiteral("body")] = QStringLiteral("  ");
    ASSERT_TRUE(deliver(QStringLiteral("e2"), second, 2));
    ASSERT_TRUE(deliver(QStringLiteral("a1"), announcementEntry(firm, QStringLiteral("ann-1")), 3));

    // The same order and type share the notification id, so the newer one replaces the older.
    EXPECT_EQ(platform->shown[0].id, platform->shown[1].id);
    EXPECT_EQ(platform->shown[1].subtitle, QStringLiteral("42 · WO-7"));
    EXPECT_EQ(platform->shown[1].body, QStringLiteral("42 · WO-7")) << "a blank body falls back to the display lines";
    EXPECT_EQ(platform->shown[1].title, QStringLiteral("order_created"));
    const DesktopNotificationRequest &announcement = platform->shown[2];
    EXPECT_EQ(announcement.title, QStringLiteral("Holiday"));
    EXPECT_EQ(announcement.body, QStringLiteral("Closed on Friday"));
    EXPECT_NE(announcement.id, platform->shown[0].id);
    EXPECT_GE(announcement.id, 0);
    const QJsonObject tap = QJsonDocument::fromJson(announcement.payload.toUtf8()).object();
    EXPECT_EQ(tap.value(QStringLiteral("announcementId")).toString(), QStringLiteral("ann-1"));

    // A changed entry is not new.
    succeed(store->doc(QStringLiteral("companies/%1/users/%2/notification_inbox/e1").arg(firm, staff))
                .update({{QStringLiteral("title"), QStringLiteral("Changed")}}));
    ASSERT_TRUE(deliver(QStringLiteral("e3"), orderEntry(firm, QStringLiteral("o3")), 4));
    const auto expected = NotificationPayload::tryParse(
        QVariantMap{{"type", "order_created"}, {"companyId", firm}, {"route", "order_detail"}, {"orderId", "o3"}});
    EXPECT_EQ(platform->shown[3].payload, expected->encodeTapPayload());
}

// A stop while the start waits for the desktop keeps it from subscribing afterwards, and a
// start for a user who is gone by then never subscribes for the next one.
TEST_F(DesktopNotificationInboxTest, AStopOrAChangeOfUserAbandonsAStartInFlight)
{
    signInAs(QStringLiteral("staff@firm.test"));
    platform->holdInitialization = core::Completer<void>();
    DetachedTask::start(DesktopNotificationInboxController::instance().startListening());
    ASSERT_TRUE(DesktopNotificationInboxController::instance().isStarting());
    DesktopNotificationInboxController::instance().stopListening();
    platform->holdInitialization->complete();
    testsupport::waitForIdleWorkers();
    QCoreApplication::processEvents();
    EXPECT_FALSE(DesktopNotificationInboxController::instance().isListening());
    EXPECT_FALSE(DesktopNotificationInboxController::instance().isStarting());

    // The staff member's start is still waiting when the founder of another firm signs in.
    platform->holdInitialization = core::Completer<void>();
    DesktopLocalNotificationService::instance().setPlatform(platform);
    DetachedTask::start(DesktopNotificationInboxController::instance().startListening());
    succeed(controller().signOut());
    signInAs(QStringLiteral("founder@other.test"));
    platform->holdInitialization->complete();
    QCoreApplication::processEvents();
    EXPECT_FALSE(DesktopNotificationInboxController::instance().isListening());
    writeEntry(firm, staff, QStringLiteral("e1"), orderEntry(firm, QStringLiteral("o1")));

    // The new user's own start listens to the new user's inbox only.
    platform->holdInitialization.reset();
    startInbox();
    ASSERT_TRUE(DesktopNotificationInboxController::instance().isListening());
    writeEntry(otherFirm, otherFounder, QStringLiteral("mine"), orderEntry(otherFirm, QStringLiteral("o9")));
    ASSERT_TRUE(testsupport::waitUntil([this] { return !platform->shown.isEmpty(); }));
    ASSERT_EQ(platform->shown.size(), 1);
    EXPECT_TRUE(platform->shown[0].payload.contains(QStringLiteral("o9")));
}

// The back end stamps entries with its own clock, so the inbox listens from the back end's time:
// on a computer whose clock runs a day ahead, what the back end writes after the start still
// shows, and what it wrote before still does not.
TEST_F(DesktopNotificationInboxTest, ListensFromTheBackEndsTimeWhateverThisComputersClockSays)
{
    BackEndTimeFunctions::registerIn(*core->functionRegistry());
    signInAs(QStringLiteral("staff@firm.test"));
    clock->advance(std::chrono::milliseconds(QDateTime::currentMSecsSinceEpoch() + 86'400'000 - clock->nowMicroseconds() / 1000));
    const auto writtenByTheBackEnd = [&](const QString &id, const QString &orderId) {
        cloud::MapValue entry = orderEntry(firm, orderId);
        entry[QStringLiteral("createdAt")] = cloud::FieldValue::serverTimestamp();
        succeed(store->doc(QStringLiteral("companies/%1/users/%2/notification_inbox/%3").arg(firm, staff, id)).set(entry));
    };
    writtenByTheBackEnd(QStringLiteral("before"), QStringLiteral("o0"));
    startInbox();
    ASSERT_TRUE(DesktopNotificationInboxController::instance().isListening());
    writtenByTheBackEnd(QStringLiteral("after"), QStringLiteral("o1"));
    ASSERT_TRUE(testsupport::waitUntil([this] { return platform->shown.size() == 1; }));
    EXPECT_TRUE(platform->shown[0].payload.contains(QStringLiteral("o1")));
    QCoreApplication::processEvents();
    EXPECT_EQ(platform->shown.size(), 1);
}

// Without a way to show notifications the inbox still listens; nothing pops up and nothing
// fails, and the next notification tries the desktop again.
TEST_F(DesktopNotificationInboxTest, WorksWithoutADesktopNotificationService)
{
    signInAs(QStringLiteral("staff@firm.test"));
    platform->missing = true;
    startInbox();
    ASSERT_TRUE(DesktopNotificationInboxController::instance().isListening());
    writeEntry(firm, staff, QStringLiteral("e1"), orderEntry(firm, QStringLiteral("o1")));
    ASSERT_TRUE(testsupport::waitUntil([this] { return platform->initializations >= 2; }));
    EXPECT_TRUE(platform->shown.isEmpty());
    EXPECT_FALSE(DesktopLocalNotificationService::instance().isInitialized());
}

// Sign-out stops the listener: the entries of the signed-out user no longer show.
TEST_F(DesktopNotificationInboxTest, SignOutStopsTheInbox)
{
    AuthSessionHooks hooks;
    hooks.stopNotificationInbox = [] { DesktopNotificationInboxController::instance().stopListening(); };
    hooks.deletePushTokenIfNeeded = [] { return PushNotificationController::instance().deleteTokenIfNeeded(); };
    controller().setHooks(hooks);
    signInAs(QStringLiteral("staff@firm.test"));
    startInbox();
    ASSERT_TRUE(DesktopNotificationInboxController::instance().isListening());
    succeed(controller().signOut());
    EXPECT_FALSE(DesktopNotificationInboxController::instance().isListening());
    writeEntry(firm, staff, QStringLiteral("late"), orderEntry(firm, QStringLiteral("o1")));
    QCoreApplication::processEvents();
    EXPECT_TRUE(platform->shown.isEmpty());
}

TEST_F(DesktopNotificationInboxTest, LocalOnlyModeStartsNothing)
{
    FirebaseBootstrap::resetForTesting();
    startInbox();
    EXPECT_FALSE(DesktopNotificationInboxController::instance().isListening());
    EXPECT_EQ(platform->initializations, 0);
}
