/*
 * Feeds hand-made edits to two text input formatters and compares the returned text and selection.
 * One keeps a signed decimal number within digit limits, the other upper-cases. Each edit is one
 * formatEditUpdate call with an empty old value, so the outcome rests on the new value and the
 * constructor arguments alone.
 */
#include "common/utils/app_upper_case_text_formatter.h"
#include "common/utils/signed_locale_decimal_input_formatter.h"
#include "core/localization/label_translation.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace common;

namespace {

struct DecimalCase {
    QString typed;
    int cursor;
    QString expected;
    int expectedCursor;
};

class SignedDecimalFormatterTest : public ::testing::TestWithParam<DecimalCase> {};

TEST_P(SignedDecimalFormatterTest, KeepsSignedDecimalShape)
{
    const DecimalCase &c = GetParam();
    SignedLocaleDecimalInputFormatter formatter(QStringLiteral(","), 2, 2);
    const TextEditingValue result = formatter.formatEditUpdate(
        {}, TextEditingValue::collapsedAt(c.typed, c.cursor));
    EXPECT_EQ(result.text, c.expected) << c.typed.toStdString();
    EXPECT_EQ(result.selectionBase, c.expectedCursor);
    EXPECT_EQ(result.selectionExtent, c.expectedCursor);
}

// With two integer and two fraction digits, "12.345" loses its 5 and has its dot written as a
// comma, so the cursor moves from 6 to 5. In "1.2.3" only the first dot separates, which gives
// "1,23". Dash characters other than '-' become '-', and a sign counts only before the digits:
// "5-" drops it, while "a-1" keeps it because the letter is dropped.
INSTANTIATE_TEST_SUITE_P(
    CommaSeparator, SignedDecimalFormatterTest,
    ::testing::Values(DecimalCase{"12.345", 6, "12,34", 5}, DecimalCase{"1.2.3", 5, "1,23", 4},
                      DecimalCase{"5-", 2, "5", 1}, DecimalCase{QString(QChar(0x2212)) + "7", 2, "-7", 2},
                      DecimalCase{QString(QChar(0x2013)) + "3,5", 4, "-3,5", 4},
                      DecimalCase{QString(QChar(0xFE63)) + "1", 2, "-1", 2},
                      DecimalCase{QString(QChar(0x05BE)) + "9", 2, "-9", 2},
                      DecimalCase{"123", 3, "12", 2}, DecimalCase{",5", 2, ",5", 2},
                      DecimalCase{"a-1", 3, "-1", 2}, DecimalCase{"12a", 3, "12", 2},
                      DecimalCase{"--1", 3, "-1", 2}, DecimalCase{"", 0, "", 0}));

TEST(SignedDecimalFormatter, ReturnsTheSameValueWhenNothingChangesAndClampsRanges)
{
    SignedLocaleDecimalInputFormatter formatter(QStringLiteral(","), 2, 2);
    const TextEditingValue unchanged{QStringLiteral("-1,5"), 1, 3};
    EXPECT_EQ(formatter.formatEditUpdate({}, unchanged), unchanged);

    // A range stays a range, each end clamped to the shorter output.
    const TextEditingValue range{QStringLiteral("12a45"), 1, 5};
    // The letter goes, and the two-digit integer limit then cuts "1245" to "12". Base 1 still
    // fits, and extent 5 comes down to 2.
    EXPECT_EQ(formatter.formatEditUpdate({}, range), (TextEditingValue{QStringLiteral("12"), 1, 2}));
}

TEST(SignedDecimalFormatter, WritesTheLocaleSeparatorOrNothing)
{
    SignedLocaleDecimalInputFormatter dot(QStringLiteral("."), 2, 2);
    EXPECT_EQ(dot.formatEditUpdate({}, TextEditingValue::collapsedAtEnd("3,14")).text, "3.14");

    // An empty separator still ends the integer part: the later digits count as fraction.
    SignedLocaleDecimalInputFormatter none(QString(), 2, 2);
    // Integer "12" and fraction "34" are written with nothing between them. If the comma did not
    // end the integer part, the limit would stop the text at "12".
    EXPECT_EQ(none.formatEditUpdate({}, TextEditingValue::collapsedAtEnd("12,345")).text, "1234");
}

TEST(UpperCaseFormatter, UpperCasesWithoutLocaleRulesAndKeepsTheCursor)
{
    // Even with a Turkish interface the dotted small i becomes the plain capital I.
    LabelTranslation::setCurrentLanguage(QStringLiteral("tr"));
    // A default-constructed QLocale takes the current default, so it must be created before
    // setDefault for the last line to restore it.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));

    AppUpperCaseTextFormatter formatter;
    const QString typed = QStringLiteral("abc") + QChar(0x00E7) + QStringLiteral("i");
    const TextEditingValue result = formatter.formatEditUpdate({}, {typed, 2, 4});
    // Each letter maps to exactly one capital, so the length stays 5 and offsets 2 and 4 still
    // mark the same letters.
    EXPECT_EQ(result.text, QStringLiteral("ABC") + QChar(0x00C7) + QStringLiteral("I"));
    EXPECT_EQ(result.selectionBase, 2);
    EXPECT_EQ(result.selectionExtent, 4);

    QLocale::setDefault(previous);
}

} // namespace
