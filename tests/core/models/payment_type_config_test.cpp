/*
 * Checks how payment types are read from loosely typed JSON and how a percentage adjustment is
 * found by label. Each case is JSON text that a small helper turns into a Qt value, which then
 * goes to the static readers of PaymentTypeConfig. Odd input is expected to be converted, clamped
 * or replaced by a default, not refused.
 */
#include "core/models/payment_type_config.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace core;

namespace {

// The brackets make the text a one-element array, since a JSON document may need an array or
// object at its top while a case may be a bare string. Text that does not parse leaves an empty
// array, and first() then gives an undefined value.
QJsonValue jsonValue(const char *text)
{
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray("[") + text + "]");
    return document.array().first();
}

TEST(PaymentTypeConfigTest, ParsesStoredListsTolerantly)
{
    // A value that is not a list gives the defaults, while an empty list is a valid choice and
    // stays empty.
    EXPECT_EQ(PaymentTypeConfig::parseList(jsonValue(R"("text")")), PaymentTypeConfig::defaults());
    EXPECT_EQ(PaymentTypeConfig::parseList(QJsonValue()), PaymentTypeConfig::defaults());
    EXPECT_TRUE(PaymentTypeConfig::parseList(jsonValue("[]")).isEmpty());
    // Bare scalars become labels with adjustment 0, a whole number loses its fraction (7.0 reads
    // as "7"), and 150 is clamped to 99.
    EXPECT_EQ(PaymentTypeConfig::parseList(jsonValue(R"(["A", {"label": "B", "adjustmentPercent": 150}, 7, 7.5, true, 7.0])")),
              (QList<PaymentTypeConfig>{{QStringLiteral("A"), 0}, {QStringLiteral("B"), 99}, {QStringLiteral("7"), 0},
                                        {QStringLiteral("7.5"), 0}, {QStringLiteral("true"), 0}, {QStringLiteral("7"), 0}}));
    EXPECT_EQ(PaymentTypeConfig::defaults().first().label(), QStringLiteral("SİPARİŞTE PEŞİN OLARAK"));
}

TEST(PaymentTypeConfigTest, ReadsOneTypeWithoutFailing)
{
    struct Case {
        const char *json;
        QString label;
        double adjustment;
    };
    // Numeric text is converted ("-5.5" gives -5.5), -120 is clamped to -99, and labels keep their
    // surrounding spaces.
    const Case cases[] = {
        {R"({"adjustmentPercent": "-5.5"})", QString(), -5.5},
        {R"({"label": "X", "adjustmentPercent": "abc"})", QStringLiteral("X"), 0},
        {R"({"label": " X ", "adjustmentPercent": -120})", QStringLiteral(" X "), -99},
        {R"({"label": null})", QString(), 0},
        {R"({"label": 12, "adjustmentPercent": 2.5})", QStringLiteral("12"), 2.5},
        {R"({"label": 12.0, "adjustmentPercent": "12.0"})", QStringLiteral("12"), 12},
        {R"({"label": -3e2})", QStringLiteral("-300"), 0},
        {R"({"label": 0.25})", QStringLiteral("0.25"), 0},
        // Texts that are no finite number are no adjustment, never the limit.
        {R"({"label": "X", "adjustmentPercent": "inf"})", QStringLiteral("X"), 0},
        {R"({"label": "X", "adjustmentPercent": "-inf"})", QStringLiteral("X"), 0},
        {R"({"label": "X", "adjustmentPercent": "nan"})", QStringLiteral("X"), 0},
        {R"({"label": "X", "adjustmentPercent": "1e999"})", QStringLiteral("X"), 0},
        {R"({"label": "X", "adjustmentPercent": "-1e999"})", QStringLiteral("X"), 0},
    };
    for (const Case &c : cases) {
        const PaymentTypeConfig type = PaymentTypeConfig::fromJson(jsonValue(c.json).toObject());
        EXPECT_EQ(type.label(), c.label) << c.json;
        EXPECT_EQ(type.adjustmentPercent(), c.adjustment) << c.json;
    }
    const PaymentTypeConfig type(QStringLiteral("KREDİ"), 3.5);
    EXPECT_EQ(PaymentTypeConfig::fromJson(type.toJson()), type);
}

TEST(PaymentTypeConfigTest, LooksUpAdjustmentsByExactLabel)
{
    // The shared label shows that the first match wins, giving 4; another case or a trailing space
    // matches nothing and gives 0.
    const QList<PaymentTypeConfig> types{{QStringLiteral("Kart"), 4}, {QStringLiteral("Kart"), 9}};
    EXPECT_EQ(PaymentTypeConfig::adjustmentForLabel(types, QStringLiteral("Kart")), 4);
    EXPECT_EQ(PaymentTypeConfig::adjustmentForLabel(types, QStringLiteral("kart")), 0);
    EXPECT_EQ(PaymentTypeConfig::adjustmentForLabel(types, QStringLiteral("Kart ")), 0);
}

} // namespace
