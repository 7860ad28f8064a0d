/*
 * Checks the two decisions behind an inbox entry: whether the user's preferences allow its type,
 * and whether an entry for the same event already exists. The first is tested on plain maps, the
 * second against a store in a temporary directory, where the writer finds the preferences in a
 * document below the user.
 */
#include "features/notifications/backend/notification_inbox_writer.h"
#include "tests/cloud/store_test_support.h"

using namespace features;
using namespace features::notifications;
using namespace storetest;

namespace {

// A type is held back only by a switch that governs it and is the boolean false. No preferences at
// all, or the text "no" in place of a boolean, let the notification through.
TEST(NotificationInboxWriterTest, PreferencesHoldBackOnlyTheTypesTheyGovern)
{
    const cloud::MapValue noOrders{{"orders", false}, {"productionStages", true}};
    EXPECT_FALSE(NotificationInboxWriter::allows(noOrders, QStringLiteral("order_created")));
    EXPECT_TRUE(NotificationInboxWriter::allows(noOrders, QStringLiteral("production_stage_changed")));
    EXPECT_TRUE(NotificationInboxWriter::allows(noOrders, QStringLiteral("announcement")));
    EXPECT_TRUE(NotificationInboxWriter::allows(std::nullopt, QStringLiteral("order_created")));
    EXPECT_TRUE(NotificationInboxWriter::allows(cloud::MapValue{{"orders", "no"}}, QStringLiteral("order_created")));
}

TEST(NotificationInboxWriterTest, WritesOneEntryPerEventIdWithTheFirmAndTheBackEndsTime)
{
    // Declared before the store, so it is destroyed after it and the directory outlives the open
    // database.
    QTemporaryDir dir;
    cloud::DocumentStore store = cloud::DocumentStore::openUnchecked(dir.filePath(QStringLiteral("store.db")));
    const QString user = QStringLiteral("companies/c1/users/u1");
    EXPECT_TRUE(value(NotificationInboxWriter::writeEntry(store, QStringLiteral("c1"), QStringLiteral("u1"), QStringLiteral("order_o1"),
                                                          {{"type", "order_created"}, {"route", "order_detail"}, {"orderId", "o1"}})));
    const cloud::DocumentSnapshot first = value(store.doc(user + QStringLiteral("/notification_inbox/order_o1")).get());
    // A trigger that runs again for the same event finds its entry and leaves it as it was.
    EXPECT_TRUE(value(NotificationInboxWriter::writeEntry(store, QStringLiteral("c1"), QStringLiteral("u1"), QStringLiteral("order_o1"),
                                                          {{"type", "order_created"}, {"route", "order_detail"}, {"orderId", "o2"}})));
    // Comes after the two writes of order_o1, because from here on order_created is held back and
    // writeEntry returns false.
    succeed(store.doc(user + QStringLiteral("/notification_preferences/global")).set({{"orders", false}}));
    EXPECT_FALSE(value(NotificationInboxWriter::writeEntry(store, QStringLiteral("c1"), QStringLiteral("u1"), QStringLiteral("order_o3"),
                                                           {{"type", "order_created"}})));

    const cloud::QuerySnapshot inbox = value(store.collection(user + QStringLiteral("/notification_inbox")).get());
    // Three calls leave one entry: the repeat returned true without adding one, and order_o3 was
    // refused.
    ASSERT_EQ(inbox.size(), 1);
    EXPECT_EQ(inbox.docs().front().id(), QStringLiteral("order_o1"));
    EXPECT_EQ(inbox.docs().front().get(QStringLiteral("companyId")).toString(), QStringLiteral("c1"));
    // The repeat carried o2, so finding o1 shows that it did not overwrite the entry; the
    // unchanged createdAt below shows the same for the time.
    EXPECT_EQ(inbox.docs().front().get(QStringLiteral("orderId")).toString(), QStringLiteral("o1"));
    EXPECT_TRUE(inbox.docs().front().get(QStringLiteral("createdAt")).isTimestamp());
    EXPECT_EQ(inbox.docs().front().get(QStringLiteral("createdAt")), first.get(QStringLiteral("createdAt")));
}

} // namespace
