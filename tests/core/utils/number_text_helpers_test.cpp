/*
 * Pins down how numbers become text and back: rounding, grouping and decimal marks by language,
 * strict parsing, hexadecimal timestamps, and the checks and clean-up of typed text. The helpers
 * are called directly and share no state, so the tests can run in any order. Most run a table of
 * inputs and exact results, where the rows near a rounding or length limit matter most.
 */
#include "core/utils/currency_formatter.h"
#include "core/utils/exchange_rate_rounding.h"
#include "core/utils/fixed_point_text.h"
#include "core/utils/locale_number_helper.h"
#include "core/utils/money_rounding.h"
#include "core/utils/text_parsing_helpers.h"
#include "core/utils/unix_millis_hex.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using namespace core;

namespace {

// Rounding has to work on the stored binary value, not on a scaled one: 2.675 is stored slightly
// below the half and gives 2.67, but 2.675 * 100 comes out as exactly 267.5 in double arithmetic
// and would round up to 2.68. Large values are written out without an exponent, and a negative
// value that rounds to zero keeps its sign.
TEST(FixedPointTextTest, RoundsTheExactBinaryValueHalvesAwayFromZero)
{
    struct Case {
        double value;
        int digits;
        const char *expected;
    };
    const Case cases[] = {
        {0.125, 2, "0.13"},   // exactly half way: away from zero
        {-0.125, 2, "-0.13"},
        {2.675, 2, "2.67"},   // binary value just below the half
        {1.005, 2, "1.00"},   // likewise
        {41.2371, 2, "41.24"},
        {9.995, 2, "9.99"},
        {99.995, 2, "100.00"}, // carry through every digit (binary value lies above the half)
        {0.5, 0, "1"},
        {-0.5, 0, "-1"},
        {2.5, 0, "3"},
        {-1234.5, 2, "-1234.50"},
        {1e21, 0, "1000000000000000000000"},
        {0.0, 2, "0.00"},
        {-0.001, 2, "-0.00"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FixedPointText::format(c.value, c.digits), QString::fromLatin1(c.expected)) << c.value;
}

TEST(ExchangeRateRoundingTest, KeepsTwoDecimalsOfTheExactValue)
{
    // EXPECT_EQ compares doubles exactly, so the result must be the very double that the literal
    // 41.24 denotes, not a close neighbour.
    EXPECT_EQ(ExchangeRateRounding::round(41.2371), 41.24);
    EXPECT_EQ(ExchangeRateRounding::round(2.675), 2.67);
    EXPECT_EQ(ExchangeRateRounding::round(53.456), 53.46);
    EXPECT_EQ(ExchangeRateRounding::round(-0.125), -0.13);
}

// Whatever a figure is rounded to is what documents print for it, so printing a rounded figure
// and printing the raw one agree.
TEST(MoneyRoundingTest, RoundsToCentsAsDocumentsPrint)
{
    struct Case {
        double amount;
        double cents;
    };
    // The last product shows why rounding belongs at the end: 999 * 12.344999 is 12332.654001, so
    // 12332.65, while rounding the price to 12.34 first would give 12327.66.
    const Case cases[] = {
        {12345.678901, 12345.68}, {14814.8146812, 14814.81}, {0.125, 0.13}, {-0.125, -0.13},
        {2.675, 2.67}, {1000.0 / 3, 333.33}, {999 * 12.344999, 12332.65}, {0, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(MoneyRounding::toCents(c.amount), c.cents) << c.amount;
        EXPECT_EQ(FixedPointText::format(MoneyRounding::toCents(c.amount), 2), FixedPointText::format(c.amount, 2));
    }
    // NaN is unequal even to itself, so it needs isnan; infinity passes through with its sign.
    EXPECT_TRUE(std::isnan(MoneyRounding::toCents(std::nan(""))));
    EXPECT_EQ(MoneyRounding::toCents(-HUGE_VAL), -HUGE_VAL);
}

TEST(LocaleNumberHelperTest, FormatsInEachLanguage)
{
    struct Case {
        const char *language;
        double value;
        // Without a count, the value is rounded to two decimals and trailing zeros are dropped:
        // 12.001 gives "12". A given count is kept in full, so 100 with one digit gives "100,0".
        // Grouping follows rounding, which is how 999.999 becomes "1.000" in Turkish.
        std::optional<int> digits;
        const char *expected;
    };
    const Case cases[] = {
        {"tr", 1234567.5, std::nullopt, "1.234.567,5"},
        {"de", 1234567.5, std::nullopt, "1.234.567,5"},
        {"en", 1234567.5, std::nullopt, "1,234,567.5"},
        {"de", 2500, std::nullopt, "2.500"},
        {"tr", 12.001, std::nullopt, "12"},
        {"en", 0.125, std::nullopt, "0.13"},
        {"en", 12.5, std::nullopt, "12.5"},
        {"en", -1234.5, 2, "-1,234.50"},
        {"tr", -1234.5, 0, "-1.235"},
        {"tr", 999.999, std::nullopt, "1.000"},
        {"fr", 1234.25, std::nullopt, "1,234.25"},   // any other language writes English
        {"TR", 1234.25, std::nullopt, "1,234.25"},   // the code must be exactly "tr"
        {"en", -5, std::nullopt, "-5"},
        {"de", 100, 1, "100,0"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(LocaleNumberHelper::format(QString::fromLatin1(c.language), c.value, c.digits),
                  QString::fromLatin1(c.expected))
            << c.language << ' ' << c.value;
    }
}

TEST(LocaleNumberHelperTest, FormatsPercentages)
{
    // The number arrives as text and is not reformatted: the comma stays even in English, and only
    // the sign's place and spacing change.
    EXPECT_EQ(LocaleNumberHelper::formatPercentage(QStringLiteral("12,5"), QStringLiteral("tr")), QStringLiteral("%12,5"));
    EXPECT_EQ(LocaleNumberHelper::formatPercentage(QStringLiteral("12,5"), QStringLiteral("de")), QStringLiteral("12,5 %"));
    EXPECT_EQ(LocaleNumberHelper::formatPercentage(QStringLiteral("12,5"), QStringLiteral("en")), QStringLiteral("12,5%"));
}

TEST(LocaleNumberHelperTest, ParsesOnlyWellFormedNumbers)
{
    struct Case {
        const char *language;
        const char *text;
        std::optional<double> expected;
    };
    // Groups after the first need exactly three digits, so "1.23,4" is refused, yet the first may
    // be longer, as in "1234.567". The whole part may be missing before decimals (",5") but not
    // before a group mark. In English "12,5" is refused rather than read as 12.5 or 125, because
    // the comma only groups there.
    const Case cases[] = {
        {"tr", "1.234,56", 1234.56},
        {"tr", "1.23,4", std::nullopt},
        {"tr", "1234.567", 1234567},
        {"tr", "1,2,3", std::nullopt},
        {"tr", ",5", 0.5},
        {"tr", "-5", -5},
        {"tr", "5-", std::nullopt},
        {"tr", "", std::nullopt},
        {"tr", "   ", std::nullopt},
        {"tr", " 12,5 ", 12.5},
        {"tr", "-1.234", -1234},
        {"tr", "-.234", std::nullopt},      // the first group is empty once the sign is off
        {"tr", "1.", std::nullopt},
        {"tr", "1,2.3", std::nullopt},      // a group mark after the decimal mark
        {"tr", "-", std::nullopt},
        {"tr", "1e5", std::nullopt},
        {"de", "2.500", 2500},
        {"en", "1,234.56", 1234.56},
        {"en", "1.234.56", std::nullopt},
        {"en", "12,5", std::nullopt},
        {"en", "12.5", 12.5},
        {"en", "1,234", 1234},
        {"en", "1,234.5,6", std::nullopt},
        {"en", ".", std::nullopt},
    };
    for (const Case &c : cases) {
        // Comparing optionals keeps a refused text apart from a parsed zero.
        EXPECT_EQ(LocaleNumberHelper::tryParse(QString::fromLatin1(c.text), QString::fromLatin1(c.language)), c.expected)
            << c.language << " \"" << c.text << '"';
    }
}

TEST(CurrencyFormatterTest, AlwaysTurkishNotationWithTwoDecimals)
{
    // No language is passed, and the decimals are padded, so zero prints as "0,00" where
    // LocaleNumberHelper would drop them.
    EXPECT_EQ(CurrencyFormatter::format(1234567.891), QStringLiteral("1.234.567,89"));
    EXPECT_EQ(CurrencyFormatter::format(-0.5), QStringLiteral("-0,50"));
    EXPECT_EQ(CurrencyFormatter::format(-1234.5), QStringLiteral("-1.234,50"));
    EXPECT_EQ(CurrencyFormatter::format(0), QStringLiteral("0,00"));
}

TEST(UnixMillisHexTest, EncodesMillisecondsInUpperCaseHex)
{
    EXPECT_EQ(UnixMillisHex::encodeMillis(1700000000000LL), QStringLiteral("18BCFE56800"));
    EXPECT_EQ(UnixMillisHex::encodeMillis(0), QStringLiteral("0"));
    // The same instant seen one hour east of UTC: the offset must not change the code.
    const QDateTime moment = QDateTime::fromMSecsSinceEpoch(1700000000000LL, QTimeZone(3600));
    EXPECT_EQ(UnixMillisHex::encode(moment), QStringLiteral("18BCFE56800"));
    EXPECT_FALSE(UnixMillisHex::encode().isEmpty());
}

TEST(TextParsingHelpersTest, GroupsThousands)
{
    EXPECT_EQ(TextParsingHelpers::formatIntegerThousands(QString(), QStringLiteral(".")), QString());
    EXPECT_EQ(TextParsingHelpers::formatIntegerThousands(QStringLiteral("-"), QStringLiteral(".")), QStringLiteral("-"));
    EXPECT_EQ(TextParsingHelpers::formatIntegerThousands(QStringLiteral("123"), QStringLiteral(".")), QStringLiteral("123"));
    EXPECT_EQ(TextParsingHelpers::formatIntegerThousands(QStringLiteral("1234567"), QStringLiteral(",")), QStringLiteral("1,234,567"));
    // The sign is set aside before counting from the right; counted as a character, it would give
    // "- 123 456".
    EXPECT_EQ(TextParsingHelpers::formatIntegerThousands(QStringLiteral("-123456"), QStringLiteral(" ")), QStringLiteral("-123 456"));
}

TEST(TextParsingHelpersTest, ChecksNumericInputAndKeepsCharacters)
{
    EXPECT_FALSE(TextParsingHelpers::isLocalizedNumericInput(QString()));
    EXPECT_TRUE(TextParsingHelpers::isLocalizedNumericInput(QStringLiteral("-1.234,5")));
    EXPECT_FALSE(TextParsingHelpers::isLocalizedNumericInput(QStringLiteral("1-2")));
    // QChar::isDigit accepts these digits too, so the check has to be limited to 0 to 9.
    EXPECT_FALSE(TextParsingHelpers::isLocalizedNumericInput(QStringLiteral("١٢"))); // non-ASCII digits
    EXPECT_EQ(TextParsingHelpers::digitsOnly(QStringLiteral("+90 (532) 1a2")), QStringLiteral("905321" "2"));
    // The minus is not among the characters to keep, so it goes with the letters and the space;
    // the final dot stays.
    EXPECT_EQ(TextParsingHelpers::keepDigitsAnd(QStringLiteral("-12,5 kg."), QStringLiteral(",.")), QStringLiteral("12,5."));
}

TEST(TextParsingHelpersTest, ValidatesEmailAddresses)
{
    const QString longLocal(250, u'a');
    struct Case {
        QString text;
        bool valid;
    };
    // The part after the last dot is accepted with two to four letters here and refused with one
    // or six. An underscore is allowed before the @ but not after it. The length limit covers the
    // whole address: 249 characters plus the five of "@b.co" make 254, the longest accepted.
    const Case cases[] = {
        {QStringLiteral("ali.veli@firma.com.tr"), true},
        {QStringLiteral("a_b-c@x-y.info"), true},
        {QStringLiteral("a@b.c"), false},
        {QStringLiteral("a@b.museum"), false},
        {QStringLiteral("@firma.com"), false},
        {QStringLiteral("a@b@firma.com"), false},
        {QStringLiteral("a+b@firma.com"), false},
        {QStringLiteral("ali@firma"), false},
        {QStringLiteral("ali@fir_ma.com"), false},
        {QStringLiteral("ali@"), false},
        {QString(), false},
        {longLocal + QStringLiteral("@b.co"), false},                 // 255 characters
        {longLocal.left(249) + QStringLiteral("@b.co"), true},         // 254 characters
    };
    for (const Case &c : cases)
        EXPECT_EQ(TextParsingHelpers::isValidEmail(c.text), c.valid) << c.text.toStdString();
}

TEST(TextParsingHelpersTest, SanitizesFileNames)
{
    // Forbidden characters become spaces and runs of spaces shrink to one, so ": " leaves a single
    // space. The next case adds tabs and line breaks to such a run and trims both ends.
    EXPECT_EQ(TextParsingHelpers::sanitizeFileName(QStringLiteral("Offer: 12/3")), QStringLiteral("Offer 12 3"));
    EXPECT_EQ(TextParsingHelpers::sanitizeFileName(QStringLiteral(" a\\b*c?\"d<e>f|g \t\r\nh ")), QStringLiteral("a b c d e f g h"));
}

} // namespace
