#include "cloud/documents/timestamp.h"
#include "core/utils/format_exception.h"
#include "features/announcements/constants/announcement_page_constants.h"
#include "features/announcements/domain/company_announcement.h"

#include <gtest/gtest.h>

using namespace features;
using namespace features::announcements;

namespace {

cloud::Value list(std::initializer_list<cloud::Value> items)
{
    return cloud::Value(cloud::ArrayValue(items));
}

TEST(AnnouncementRecordsTest, ReadsDocumentsForgivingWhereTheShapeAllows)
{
    const CompanyAnnouncement bare = CompanyAnnouncement::fromFirestore({}, QStringLiteral("a1"));
    EXPECT_EQ(bare.id(), QStringLiteral("a1"));
    EXPECT_EQ(bare.targeting(), AnnouncementTargeting::everyone());
    EXPECT_EQ(bare.status(), AnnouncementSendStatus::pending);
    EXPECT_EQ(bare.schemaVersion(), 1);
    EXPECT_EQ(bare.deliveredDeviceCount(), 0);
    EXPECT_FALSE(bare.sentAt().has_value());

    const CompanyAnnouncement read = CompanyAnnouncement::fromFirestore(
        {{"status", "sent"},
         {"resolvedRecipientUids", list({"u1", 7, cloud::Value(), "u2"})},
         {"skippedNoTokenUserIds", "u9"},
         {"deliveredDeviceCount", 2.9},
         {"sentAt", "2026-03-01T10:15:30.000Z"},
         {"createdAt", "no date"},
         {"failureReason", "x"},
         {"targetingLabel", "Everyone"},
         {"targeting", cloud::MapValue{{"mode", "users"}, {"userIds", list({"u1"})}, {"permissions", list({"isManager"})}}}},
        QStringLiteral("a2"));
    EXPECT_EQ(read.status(), AnnouncementSendStatus::sent);
    EXPECT_EQ(read.resolvedRecipientUids(), (QStringList{"u1", "u2"}));
    EXPECT_TRUE(read.skippedNoTokenUserIds().isEmpty());
    EXPECT_EQ(read.deliveredDeviceCount(), 2);
    ASSERT_TRUE(read.sentAt().has_value());
    EXPECT_EQ(read.sentAt()->toMSecsSinceEpoch(), QDateTime::fromString("2026-03-01T10:15:30Z", Qt::ISODate).toMSecsSinceEpoch());
    EXPECT_FALSE(read.createdAt().has_value());
    EXPECT_EQ(read.failureReason(), QStringLiteral("x"));
    // Both lists are kept whatever the mode.
    EXPECT_EQ(read.targeting().mode(), AnnouncementTargetingMode::users);
    EXPECT_EQ(read.targeting().userIds(), QStringList{"u1"});
    EXPECT_EQ(read.targeting().permissions(), QStringList{"isManager"});

    for (const char *status : {"Sent", "SENT", "delivered"})
        EXPECT_EQ(CompanyAnnouncement::fromFirestore({{"status", status}}, "a").status(), AnnouncementSendStatus::pending) << status;
    EXPECT_EQ(AnnouncementTargeting::fromFirestore({{"mode", "teams"}}).mode(), AnnouncementTargetingMode::all);
    EXPECT_EQ(CompanyAnnouncement::fromFirestore({{"targeting", "all"}}, "a").targeting(), AnnouncementTargeting::everyone());
}

TEST(AnnouncementRecordsTest, AFieldOfTheWrongKindFailsTheRead)
{
    const std::vector<cloud::MapValue> damaged = {
        {{"title", 5}},
        {{"status", true}},
        {{"deliveredDeviceCount", "2"}},
        {{"schemaVersion", "1"}},
        {{"targetingLabel", 1}},
        {{"targeting", cloud::MapValue{{"mode", 1}}}},
    };
    for (const cloud::MapValue &data : damaged)
        EXPECT_THROW(CompanyAnnouncement::fromFirestore(data, "a"), core::FormatException) << data.begin()->first.toStdString();
}

TEST(AnnouncementRecordsTest, WritesTheCreationMapAndTheTargetingOfEachMode)
{
    const QDateTime created = QDateTime::fromMSecsSinceEpoch(1'700'000'000'123);
    const CompanyAnnouncement record(QStringLiteral("a1"), QStringLiteral("Title"), QStringLiteral("Body"), QStringLiteral("m1"),
                                     QStringLiteral("Mia"), created, AnnouncementTargeting::users({"u1", "u2"}));
    const cloud::MapValue map = record.toCreateFirestore(created);
    QStringList keys;
    for (const auto &entry : map)
        keys << entry.first;
    keys.sort();
    EXPECT_EQ(keys, (QStringList{"body", "createdAt", "id", "schemaVersion", "sentByDisplayName", "sentByUserId", "status", "targeting", "title"}));
    EXPECT_EQ(map.at("status").toString(), QStringLiteral("pending"));
    EXPECT_EQ(map.at("createdAt").toTimestamp().microsecondsSinceEpoch(), 1'700'000'000'123'000);
    EXPECT_EQ(map.at("schemaVersion").toInteger(), 1);

    const cloud::MapValue users = map.at("targeting").toMap();
    EXPECT_EQ(users.at("mode").toString(), QStringLiteral("users"));
    EXPECT_EQ(users.at("userIds").toArray().size(), 2u);
    EXPECT_TRUE(users.at("permissions").isNull());
    const cloud::MapValue all = AnnouncementTargeting::everyone().toFirestore();
    EXPECT_TRUE(all.at("userIds").isNull());
    EXPECT_TRUE(all.at("permissions").isNull());
    EXPECT_TRUE(AnnouncementTargeting::permissions({"createOrders"}).toFirestore().at("userIds").isNull());

    EXPECT_EQ(toString(AnnouncementSendStatus::partial), QStringLiteral("AnnouncementSendStatus.partial"));
    EXPECT_EQ(toString(AnnouncementTargetingMode::permissions), QStringLiteral("AnnouncementTargetingMode.permissions"));
}

TEST(AnnouncementRecordsTest, PermissionLabelKeys)
{
    ASSERT_EQ(AnnouncementPageConstants::permissions().size(), 8u);
    EXPECT_STREQ(AnnouncementPageConstants::permissions().front().flagName, "isManager");
    EXPECT_EQ(AnnouncementPageConstants::permissionLabelKey("createOrders"), QStringLiteral("role_create_orders"));
    EXPECT_EQ(AnnouncementPageConstants::permissionLabelKey("enterAssemblyAndDelivery"), QStringLiteral("role_enter_assembly"));
    EXPECT_EQ(AnnouncementPageConstants::permissionLabelKey("isRoot"), QStringLiteral("isRoot"));
}

} // namespace
