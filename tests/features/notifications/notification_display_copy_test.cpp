/*
 * Pins down how the title, subtitle and body of a notification are put together from a parsed
 * payload and the entry's own text. The payloads come from orderPayload, which lays the fields of
 * a case over a minimal order notification. Blank text counts as missing throughout, and the text
 * that is used comes out trimmed.
 */
#include "features/notifications/utils/notification_display_copy.h"

#include <gtest/gtest.h>

using namespace features;
using namespace features::notifications;

namespace {

// The base fields are enough for the payload to parse, which matters because the result is
// dereferenced at once. Values are read as UTF-8 so that a text like "10 m³" survives.
NotificationPayload orderPayload(std::initializer_list<std::pair<const char *, const char *>> fields,
                                 const char *type = "order_created")
{
    QVariantMap map{{QStringLiteral("type"), QString::fromUtf8(type)}, {QStringLiteral("companyId"), QStringLiteral("c1")},
                    {QStringLiteral("route"), QStringLiteral("order_detail")}, {QStringLiteral("orderId"), QStringLiteral("o1")}};
    // Inserted after the base fields, so a case that names one of those keys would replace its
    // value.
    for (const auto &[key, value] : fields)
        map.insert(QString::fromLatin1(key), QString::fromUtf8(value));
    return *NotificationPayload::tryParse(map);
}

} // namespace

// Each step removes the better source: the entry title gives "New order", a blank title falls to
// the stage name "Welding", and a blank stage name falls to the type.
TEST(NotificationDisplayCopyTest, TitlePrefersEntryTitleThenStageNameThenType)
{
    const auto stage = orderPayload({{"stageName", "  Welding "}}, "production_stage_changed");
    EXPECT_EQ(NotificationDisplayCopy::resolveTitle(QStringLiteral(" New order "), stage), QStringLiteral("New order"));
    EXPECT_EQ(NotificationDisplayCopy::resolveTitle(QStringLiteral("   "), stage), QStringLiteral("Welding"));
    EXPECT_EQ(NotificationDisplayCopy::resolveTitle(std::nullopt, orderPayload({{"stageName", " "}}, "production_stage_changed")),
              QStringLiteral("production_stage_changed"));
    EXPECT_EQ(NotificationDisplayCopy::resolveTitle(std::nullopt, orderPayload({{"stageName", "Welding"}})),
              QStringLiteral("order_created"))
        << "the stage name is only the title of a stage change";
}

// The separator appears only between two filled parts: 42 with a blank label stays "42".
TEST(NotificationDisplayCopyTest, SubtitleTable)
{
    EXPECT_EQ(NotificationDisplayCopy::resolveSubtitle(orderPayload({{"orderNumber", " 42 "}, {"workOrderLabel", "WO-7 "}})),
              QStringLiteral("42 · WO-7"));
    EXPECT_EQ(NotificationDisplayCopy::resolveSubtitle(orderPayload({{"orderNumber", "42"}, {"workOrderLabel", " "}})), QStringLiteral("42"));
    EXPECT_EQ(NotificationDisplayCopy::resolveSubtitle(orderPayload({{"orderNumber", ""}, {"workOrderLabel", "WO-7"}})), QStringLiteral("WO-7"));
    EXPECT_EQ(NotificationDisplayCopy::resolveSubtitle(orderPayload({})), QString());
}

// The lines are order number, customer and metrics, with empty ones dropped. Volume and material
// share the metrics line, and the entry's body takes that line only when both are missing.
TEST(NotificationDisplayCopyTest, BodyLinesFallBackToTheEntryBody)
{
    const auto three = orderPayload({{"orderNumber", "42"}, {"customerTitle", "Customer A"}, {"volumeLabel", "10 m³"}, {"materialLabel", ""}});
    EXPECT_EQ(NotificationDisplayCopy::resolveAndroidBody(QStringLiteral(" "), three), QStringLiteral("42\nCustomer A\n10 m³"));
    EXPECT_EQ(NotificationDisplayCopy::resolveAndroidBody(std::nullopt, orderPayload({})), QString());
    EXPECT_EQ(NotificationDisplayCopy::resolveAndroidBody(QStringLiteral(" Ready "), orderPayload({})), QStringLiteral("Ready"));
    EXPECT_EQ(NotificationDisplayCopy::resolveAndroidBody(QStringLiteral("Ready"), orderPayload({{"customerTitle", "Customer A"}})),
              QStringLiteral("Customer A\nReady"))
        << "without volume and material the entry body is the metrics line";
    EXPECT_EQ(NotificationDisplayCopy::resolveAndroidBody(std::nullopt, orderPayload({{"volumeLabel", "10 m³"}, {"materialLabel", "Chrome"}})),
              QStringLiteral("10 m³ · Chrome"));
}
