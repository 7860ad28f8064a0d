#include "features/announcements/controllers/announcement_compose_controller.h"
#include "features/announcements/utils/announcement_policy.h"
#include "features/announcements/domain/announcement_push_formatter.h"
#include "features/announcements/domain/announcement_send_cooldown.h"
#include "features/announcements/utils/announcement_unread_policy.h"

#include <gtest/gtest.h>

using namespace features;
using namespace features::announcements;
using features::auth::AppUser;

namespace {

AppUser user(const QString &id)
{
    return AppUser(id, id.toUpper(), id + QStringLiteral("@firm.test"));
}

TEST(AnnouncementComposeTest, TextsMustBeWithinTheirLimitsOnceTrimmed)
{
    struct Case {
        int titleLength;
        int bodyLength;
        bool ready;
    };
    for (const Case c : {Case{50, 500, true}, Case{51, 10, false}, Case{10, 501, false}, Case{1, 1, true}, Case{0, 10, false}, Case{10, 0, false}}) {
        AnnouncementComposeController compose;
        compose.setTitle(QStringLiteral("  ") + QString(c.titleLength, QLatin1Char('t')) + QStringLiteral(" "));
        compose.setBody(QStringLiteral("\n") + QString(c.bodyLength, QLatin1Char('b')) + QStringLiteral("  "));
        EXPECT_EQ(compose.canSend(), c.ready) << c.titleLength << "/" << c.bodyLength;
    }
    AnnouncementComposeController compose;
    compose.setTitle(QStringLiteral("Hello"));
    compose.setBody(QStringLiteral("There"));
    compose.setTargetingMode(AnnouncementTargetingMode::users);
    EXPECT_FALSE(compose.canSend());
    compose.toggleUser(QStringLiteral("u1"));
    EXPECT_TRUE(compose.canSend());
    compose.setTargetingMode(AnnouncementTargetingMode::permissions);
    EXPECT_FALSE(compose.canSend());
}

TEST(AnnouncementComposeTest, SelectionsAreCappedClearedByModeAndNeverHoldTheSender)
{
    AnnouncementComposeController compose;
    compose.setTargetingMode(AnnouncementTargetingMode::users);
    compose.toggleUser(QStringLiteral("me"));
    compose.setSenderUserId(QStringLiteral("me"));
    EXPECT_TRUE(compose.selectedUserIds().isEmpty());
    compose.toggleUser(QStringLiteral("me"));
    EXPECT_TRUE(compose.selectedUserIds().isEmpty());

    for (int i = 0; i < 101; ++i)
        compose.toggleUser(QStringLiteral("u%1").arg(i));
    EXPECT_EQ(compose.selectedUserIds().size(), 100);
    EXPECT_FALSE(compose.selectedUserIds().contains(QStringLiteral("u100")));
    compose.toggleUser(QStringLiteral("u5"));
    EXPECT_EQ(compose.selectedUserIds().size(), 99);
    EXPECT_EQ(compose.buildTargeting().userIds().first(), QStringLiteral("u0"));

    compose.setTargetingMode(AnnouncementTargetingMode::permissions);
    EXPECT_TRUE(compose.selectedUserIds().isEmpty());
    for (const char *flag : {"a", "b", "c", "d", "e", "f", "g", "h", "i"})
        compose.togglePermission(QString::fromLatin1(flag));
    EXPECT_EQ(compose.selectedPermissions().size(), 8);
    EXPECT_EQ(compose.buildTargeting().mode(), AnnouncementTargetingMode::permissions);
    compose.setTargetingMode(AnnouncementTargetingMode::users);
    EXPECT_TRUE(compose.selectedPermissions().isEmpty());
    EXPECT_TRUE(compose.selectedUserIds().isEmpty());

    compose.setTitle(QStringLiteral("x"));
    compose.resetForm();
    EXPECT_TRUE(compose.title().isEmpty());
    EXPECT_EQ(compose.targetingMode(), AnnouncementTargetingMode::all);
}

TEST(AnnouncementComposeTest, EstimatesCountActiveCandidatesOtherThanTheSender)
{
    AnnouncementComposeController compose;
    const AppUser sender = user("me").withCreateQuotes(true);
    const AppUser quoting = user("q").withCreateQuotes(true);
    compose.setUsers({sender, user("a"), user("b"), quoting.withCreateQuotes(false)}, {{"b", false}}, true);
    compose.setSenderUserId(sender.id());

    compose.setTargetingMode(AnnouncementTargetingMode::permissions);
    compose.togglePermission(QStringLiteral("createQuotes"));
    EXPECT_EQ(compose.estimatedRecipientCount(sender.id()), 0);

    compose.setTargetingMode(AnnouncementTargetingMode::all);
    EXPECT_EQ(compose.estimatedRecipientCount(sender.id()), 2); // "b" is deactivated
    QStringList selectable;
    for (const AppUser &u : compose.selectableUsers())
        selectable << u.id();
    EXPECT_EQ(selectable, (QStringList{"a", "q"}));

    compose.setUsers(compose.users(), {{"b", false}}, false);
    EXPECT_EQ(compose.estimatedRecipientCount(sender.id()), 3);

    compose.setTargetingMode(AnnouncementTargetingMode::users);
    compose.toggleUser(QStringLiteral("a"));
    compose.toggleUser(QStringLiteral("ghost"));
    EXPECT_EQ(compose.estimatedRecipientCount(sender.id()), 1);
}

TEST(AnnouncementComposeTest, CooldownRemainingAndItsText)
{
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000);
    using std::chrono::milliseconds;
    EXPECT_FALSE(AnnouncementSendCooldown::remaining(std::nullopt, now).has_value());
    EXPECT_FALSE(AnnouncementSendCooldown::remaining(now.addSecs(-300), now).has_value());
    EXPECT_EQ(AnnouncementSendCooldown::formatRemaining(*AnnouncementSendCooldown::remaining(now.addSecs(-270), now)), QStringLiteral("0:30"));
    // A newest moment ahead of now (written by a clock that ran ahead) leaves the whole interval
    // and no more.
    EXPECT_EQ(*AnnouncementSendCooldown::remaining(now.addSecs(60), now), milliseconds(300'000));
    EXPECT_EQ(*AnnouncementSendCooldown::remaining(now.addDays(1), now), milliseconds(300'000));
    EXPECT_EQ(AnnouncementSendCooldown::formatRemaining(milliseconds(61'900)), QStringLiteral("1:01"));
    EXPECT_EQ(AnnouncementSendCooldown::formatRemaining(milliseconds(300'000)), QStringLiteral("5:00"));
    EXPECT_EQ(AnnouncementSendCooldown::formatRemaining(milliseconds(5'000)), QStringLiteral("0:05"));
}

TEST(AnnouncementComposeTest, PushTextsUnreadCountAndWhoMayOpen)
{
    EXPECT_EQ(AnnouncementPushFormatter::formatPushBody(QStringLiteral("  "), QStringLiteral(" Mia ")), QStringLiteral("Mia"));
    EXPECT_EQ(AnnouncementPushFormatter::formatPushBody(QStringLiteral(" Hi "), QString()), QStringLiteral("Hi"));
    EXPECT_EQ(AnnouncementPushFormatter::formatPushBody(QStringLiteral("Hi"), QStringLiteral("Mia")), QStringLiteral("Mia: Hi"));
    EXPECT_EQ(AnnouncementPushFormatter::resolveSenderDisplayName(QStringLiteral(" m@f.test "), QStringLiteral("  ")), QStringLiteral("m@f.test"));

    const auto announcement = [](const char *id) { return CompanyAnnouncement::fromFirestore({}, QString::fromLatin1(id)); };
    EXPECT_EQ(AnnouncementUnreadPolicy::unreadCount({announcement("a"), announcement("b"), announcement("c")}, {"a", "b", "z"}), 1);
    EXPECT_EQ(AnnouncementUnreadPolicy::unreadCount({}, {"a"}), 0);

    EXPECT_TRUE(AnnouncementPolicy::canViewAnnouncementForUser({}, user("m").withIsManager(true)));
    EXPECT_FALSE(AnnouncementPolicy::canViewAnnouncementForUser({"x"}, user("s")));
    EXPECT_TRUE(AnnouncementPolicy::canViewAnnouncementForUser({"s"}, user("s")));
    EXPECT_FALSE(AnnouncementPolicy::canViewAnnouncementForUser({"s"}, std::nullopt));
}

} // namespace
