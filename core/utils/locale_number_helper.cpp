/*
 * Writes and reads numbers with separators picked from the language code. Formatting lets
 * FixedPointText round into plain notation and then puts in the language's separators; parsing
 * goes the other way, checking the grouping before it strips it and reads the plain rest. Both
 * take the decimal mark from `usesDecimalComma`, so they agree on the notation.
 */
#include "core/utils/locale_number_helper.h"

#include "core/utils/fixed_point_text.h"
#include "core/utils/text_parsing_helpers.h"

#include <QStringList>

#include <charconv>
#include <cmath>

namespace core {

namespace {

bool usesDecimalComma(const QString &languageCode)
{
    return languageCode == u"tr" || languageCode == u"de";
}

// The plain number that is left once the grouping is gone: an optional "-", digits and at most
// one ".", with at least one digit.
std::optional<double> parsePlain(const QString &text)
{
    const QByteArray latin = text.toLatin1();
    double value = 0;
    const char *begin = latin.constData();
    const char *end = begin + latin.size();
    const auto [ptr, error] = std::from_chars(begin, end, value, std::chars_format::fixed);
    // `from_chars` stops at the first character it cannot use, so success alone is not enough:
    // "1.2.3" reads as 1.2 with ".3" left over and is refused.
    if (error != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

// The part before the decimal mark: groups split by `grouping`, every one non-empty, the first
// (after an optional "-") of any length, every later one exactly three characters.
bool groupsAreWellFormed(const QString &integerPart, QChar grouping)
{
    // With "." as grouping, "1.234" splits into "1" and "234" and passes; "1..234" yields an empty
    // group and "12.34" a short one, so both fail.
    const QStringList groups = integerPart.split(grouping);
    for (qsizetype i = 0; i < groups.size(); ++i) {
        QString group = groups.at(i);
        if (i == 0 && group.startsWith(u'-'))
            group.remove(0, 1);
        if (group.isEmpty())
            return false;
        if (i > 0 && group.size() != 3)
            return false;
    }
    return true;
}

} // namespace

QString LocaleNumberHelper::format(const QString &languageCode, double value, std::optional<int> fractionDigits)
{
    const bool comma = usesDecimalComma(languageCode);
    const QString grouping = comma ? QStringLiteral(".") : QStringLiteral(",");
    const QChar decimal = comma ? u',' : u'.';

    QString text;
    if (fractionDigits) {
        text = FixedPointText::format(value, *fractionDigits);
    } else if (value == std::trunc(value)) {
        text = FixedPointText::format(value, 0);
    } else {
        // Rounding can make a fraction whole: 2.999 gives "3.00" and is cut to "3", while 2.5
        // gives "2.50" and then "2.5".
        text = FixedPointText::format(value, 2);
        if (text.endsWith(QStringLiteral(".00")))
            text.chop(3);
        else if (text.endsWith(u'0') && text.contains(u'.'))
            text.chop(1);
    }
    // Must come before the split and grouping below, since "NaN" and "Infinity" have no digits to
    // group.
    if (!std::isfinite(value))
        return text;

    const qsizetype point = text.indexOf(u'.');
    QString integerPart = point < 0 ? text : text.left(point);
    const QString fraction = point < 0 ? QString() : text.mid(point + 1);
    // The sign is set aside so that only digits are grouped: in Turkish, -1234.5 passes "1234" on
    // and ends as "-1.234,5".
    const bool negative = integerPart.startsWith(u'-');
    if (negative)
        integerPart.remove(0, 1);

    QString result = negative ? QStringLiteral("-") : QString();
    result += TextParsingHelpers::formatIntegerThousands(integerPart, grouping);
    if (!fraction.isEmpty())
        result += decimal + fraction;
    return result;
}

QString LocaleNumberHelper::formatPercentage(const QString &formattedNumber, const QString &languageCode)
{
    if (languageCode == u"tr")
        return u'%' + formattedNumber;
    if (languageCode == u"de")
        return formattedNumber + QStringLiteral(" %");
    return formattedNumber + u'%';
}

std::optional<double> LocaleNumberHelper::tryParse(const QString &text, const QString &languageCode)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;

    const bool comma = usesDecimalComma(languageCode);
    const QChar decimal = comma ? u',' : u'.';
    const QChar grouping = comma ? u'.' : u',';

    if (!TextParsingHelpers::isLocalizedNumericInput(trimmed) || trimmed.count(decimal) > 1)
        return std::nullopt;

    if (trimmed.contains(grouping)) {
        const qsizetype decimalAt = trimmed.indexOf(decimal);
        // Grouping may not follow the decimal mark: "1,234.5" is refused in Turkish, though it is
        // valid in English.
        if (decimalAt >= 0 && trimmed.mid(decimalAt + 1).contains(grouping))
            return std::nullopt;
        if (!groupsAreWellFormed(decimalAt >= 0 ? trimmed.left(decimalAt) : trimmed, grouping))
            return std::nullopt;
    }

    QString plain = trimmed;
    // The grouping must go first, because in Turkish and German the decimal mark turns into the
    // same ".": "1.234,5" becomes "1234,5" and then "1234.5", where the reverse order would leave
    // "12345".
    plain.remove(grouping);
    plain.replace(decimal, u'.');
    return parsePlain(plain);
}

} // namespace core
