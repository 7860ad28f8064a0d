#include "cloud/backend/back_end_session.h"
#include "cloud/documents/field_value.h"
#include "features/announcements/controllers/announcement_unread_badge_controller.h"
#include "features/announcements/backend/announcement_delivery_functions.h"
#include "features/announcements/domain/company_announcement.h"
#include "features/announcements/services/announcement_read_service.h"
#include "tests/features/notifications/notifications_fixture.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace notificationstest;
using namespace features::announcements;

namespace {

// The whole road of one announcement on the real back end: a manager on another computer sends
// it to one staff member, whose desktop shows it through the test notifier and whose badge
// counts it until the detail is opened; a third user of the firm sees nothing of it.
class AnnouncementDeliveryEndToEndTest : public NotificationsFixture {
protected:
    void SetUp() override
    {
        NotificationsFixture::SetUp();
        AnnouncementDeliveryFunctions::registerIn(*core->triggerRegistry());
        bystander = addStaff(firm, QStringLiteral("bystander@firm.test"));
    }

    void TearDown() override
    {
        for (const QString &name : otherApps)
            core->deleteApp(name);
        NotificationsFixture::TearDown();
    }

    // Another computer of the firm, signed in as `email`: its own handle on the store.
    cloud::DocumentStore otherComputer(const QString &email)
    {
        const QString name = QStringLiteral("pc-%1").arg(otherApps.size());
        const std::shared_ptr<cloud::BackEndSession> app = valueOf(core->initializeApp(cloud::FirebaseOptions{}, name));
        otherApps.append(name);
        valueOf(app->auth()->signInWithEmailAndPassword(email, QString::fromLatin1(kPassword)));
        return app->documents();
    }

    QString bystander;
    QStringList otherApps;
};

TEST_F(AnnouncementDeliveryEndToEndTest, OneRecipientIsNotifiedAndCountsItUnreadUntilOpenedTheThirdUserSeesNothing)
{
    signInAs(QStringLiteral("staff@firm.test"));
    startInbox();
    ASSERT_TRUE(DesktopNotificationInboxController::instance().isListening());
    QList<int> counts;
    AnnouncementSubscription badge = AnnouncementUnreadBadgeController().streamUnreadCount(staff, [&](int n) { counts << n; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return !counts.isEmpty(); }));
    EXPECT_EQ(counts.last(), 0);

    const CompanyAnnouncement record(QStringLiteral("ann-1"), QStringLiteral("Holiday"), QStringLiteral("Closed on Friday"), founder,
                                     QStringLiteral("Founder"), QDateTime::currentDateTimeUtc(), AnnouncementTargeting::users({staff}));
    cloud::DocumentStore managersComputer = otherComputer(QStringLiteral("founder@firm.test"));
    cloud::MapValue created = record.toCreateFirestore(QDateTime::currentDateTimeUtc());
    created[QStringLiteral("createdAt")] = cloud::FieldValue::serverTimestamp();
    succeed(managersComputer.doc(QStringLiteral("companies/%1/announcements/ann-1").arg(firm)).set(created));
    QCoro::waitFor(core->triggerRegistry()->waitForIdle());

    ASSERT_TRUE(testsupport::waitUntil([&] { return platform->shown.size() == 1; }));
    EXPECT_EQ(platform->shown[0].title, QStringLiteral("Holiday"));
    EXPECT_TRUE(platform->shown[0].body.endsWith(QStringLiteral(": Closed on Friday")));
    const QJsonObject tap = QJsonDocument::fromJson(platform->shown[0].payload.toUtf8()).object();
    EXPECT_EQ(tap.value(QStringLiteral("route")).toString(), QStringLiteral("announcement_detail"));
    EXPECT_EQ(tap.value(QStringLiteral("announcementId")).toString(), QStringLiteral("ann-1"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return counts.last() == 1; }));

    // A click opens the announcement; opening it writes the receipt and the badge clears.
    platform->click(0);
    ASSERT_TRUE(testsupport::waitUntil([&] { return opened.contains(QStringLiteral("announcement ann-1")); }));
    succeed(AnnouncementReadService::instance().markRead(QStringLiteral("ann-1"), staff));
    ASSERT_TRUE(testsupport::waitUntil([&] { return counts.last() == 0; }));
    badge.cancel();

    // The third user has no inbox entry and cannot read the announcement directly.
    EXPECT_EQ(count(QStringLiteral("companies/%1/users/%2/notification_inbox").arg(firm, bystander)), 0);
    cloud::DocumentStore bystandersComputer = otherComputer(QStringLiteral("bystander@firm.test"));
    EXPECT_EQ(failureText(bystandersComputer.doc(QStringLiteral("companies/%1/announcements/ann-1").arg(firm)).get()),
              QStringLiteral("permission-denied"));
    EXPECT_EQ(valueOf(bystandersComputer.collection(QStringLiteral("companies/%1/announcements").arg(firm)).get()).size(), 0);
}

} // namespace
