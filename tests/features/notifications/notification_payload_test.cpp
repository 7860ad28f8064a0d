/*
 * Pins down which maps parse into a notification payload and how a payload survives its encoded
 * text form. The parse rules are a table of maps built on a shared valid type and company, so a
 * row shows only what matters to it. The round-trip test encodes parsed payloads to JSON text,
 * decodes them and compares both ends. Text that does not hold a valid payload gives an empty
 * result.
 */
#include "features/notifications/domain/notification_payload.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace features;
using namespace features::notifications;

namespace {

QVariantMap entry(std::initializer_list<std::pair<const char *, QVariant>> fields)
{
    QVariantMap map{{QStringLiteral("type"), QStringLiteral("order_created")}, {QStringLiteral("companyId"), QStringLiteral("c1")}};
    // Inserting replaces an existing key, so a row with its own "type" or "companyId" overrides
    // the default instead of adding a second one.
    for (const auto &[key, value] : fields)
        map.insert(QString::fromLatin1(key), value);
    return map;
}

struct ParseCase {
    const char *name;
    QVariantMap map;
    bool accepted;
};

} // namespace

TEST(NotificationPayloadTest, ParseTable)
{
    const QString empty;
    // The route decides which id is required. "order without id" fails although it has offerId f1,
    // because order_detail needs orderId; "offer with empty order id" passes, because offer_detail
    // needs only offerId. Optional fields may be null but not of another type: a null stageName
    // passes, while stageName 5 rejects the whole payload.
    const ParseCase cases[] = {
        {"order with id", entry({{"route", "order_detail"}, {"orderId", "o1"}}), true},
        {"order with empty id", entry({{"route", "order_detail"}, {"orderId", empty}}), false},
        {"order without id", entry({{"route", "order_detail"}, {"offerId", "f1"}}), false},
        {"offer with empty order id", entry({{"route", "offer_detail"}, {"orderId", empty}, {"offerId", "f1"}}), true},
        {"offer edit", entry({{"route", "offer_detail_edit"}, {"offerId", "f1"}}), true},
        {"announcement", entry({{"route", "announcement_detail"}, {"announcementId", "a1"}}), true},
        {"announcement without id", entry({{"route", "announcement_detail"}}), false},
        {"unknown route", entry({{"route", "orders_list"}, {"orderId", "o1"}}), false},
        {"empty type", entry({{"type", empty}, {"route", "order_detail"}, {"orderId", "o1"}}), false},
        {"empty company", entry({{"companyId", empty}, {"route", "order_detail"}, {"orderId", "o1"}}), false},
        {"type not a string", entry({{"type", 3}, {"route", "order_detail"}, {"orderId", "o1"}}), false},
        {"missing route", entry({{"orderId", "o1"}}), false},
        {"required id not a string", entry({{"route", "order_detail"}, {"orderId", 7}}), false},
        {"optional field of another type", entry({{"route", "order_detail"}, {"orderId", "o1"}, {"stageName", 5}}), false},
        {"optional field null", entry({{"route", "order_detail"}, {"orderId", "o1"}, {"stageName", QVariant()}}), true},
        {"other type accepted", entry({{"type", "custom_event"}, {"route", "order_detail"}, {"orderId", "o1"}}), true},
    };
    for (const ParseCase &c : cases)
        EXPECT_EQ(NotificationPayload::tryParse(c.map).has_value(), c.accepted) << c.name;

    // The table tells only accepted from rejected; this looks at what an accepted payload holds.
    const auto offer = NotificationPayload::tryParse(entry({{"route", "offer_detail"}, {"orderId", empty}, {"offerId", "f1"}}));
    ASSERT_TRUE(offer);
    EXPECT_FALSE(offer->orderId()) << "an empty id that the route does not need becomes null";
    EXPECT_EQ(offer->offerId(), QStringLiteral("f1"));
}

TEST(NotificationPayloadTest, TapPayloadCarriesOnlyPresentFieldsAndRoundTrips)
{
    const auto order = NotificationPayload::tryParse(entry({{"route", "order_detail"}, {"orderId", "o1"}}));
    ASSERT_TRUE(order);
    const QJsonObject json = QJsonDocument::fromJson(order->encodeTapPayload().toUtf8()).object();
    // QJsonObject returns its keys sorted, so the expected list is alphabetical. Comparing the
    // whole list also shows that absent fields are left out rather than written as null.
    EXPECT_EQ(json.keys(), (QStringList{"companyId", "orderId", "route", "type"}));
    EXPECT_EQ(NotificationPayload::decodeTapPayload(order->encodeTapPayload()), order);

    // companyId comes from entry() and the other twelve keys are given here, with type replacing
    // the default, which makes the 13 expected below. The "m³" also takes a character outside
    // ASCII through the encoding.
    const auto full = NotificationPayload::tryParse(entry({{"type", "production_stage_changed"}, {"route", "order_detail"},
        {"orderId", "o1"}, {"offerId", "f1"}, {"discountRequestId", "d1"}, {"stageName", "Welding"},
        {"orderNumber", "42"}, {"offerNumber", "17"}, {"workOrderLabel", "WO-7"}, {"customerTitle", "Customer A"},
        {"volumeLabel", "10 m³"}, {"materialLabel", "Galvanized"}}));
    ASSERT_TRUE(full);
    EXPECT_EQ(full->toTapPayloadMap().size(), 13) << "all but the absent announcement id";
    EXPECT_EQ(NotificationPayload::decodeTapPayload(full->encodeTapPayload()), full);
}

TEST(NotificationPayloadTest, UndecodableTapPayloadsGiveNothing)
{
    // The texts fail at different stages: two are not JSON, two are JSON but not objects, one
    // object lacks its company and route, and the last is complete but has a number as its
    // orderId.
    for (const char *text : {"", "not json", "[1,2]", "\"text\"", "{\"type\":\"order_created\"}",
             "{\"type\":\"order_created\",\"companyId\":\"c1\",\"route\":\"order_detail\",\"orderId\":5}"})
        EXPECT_FALSE(NotificationPayload::decodeTapPayload(QString::fromUtf8(text))) << text;
}
