/*
 * Re-groups an amount text after each edit. It works on the new text alone and falls back to the
 * old one only when the edit leaves two decimal marks; the language code given at construction
 * picks the marks.
 */
#include "features/offers/utils/locale_number_formatter.h"
#include "features/features_namespace.h"

#include "core/utils/text_parsing_helpers.h"

namespace features::offers {

using core::TextParsingHelpers;

LocaleNumberFormatter::LocaleNumberFormatter(QString languageCode)
    : languageCode_(std::move(languageCode))
{
}

QString LocaleNumberFormatter::formatEditUpdate(const QString &oldText, const QString &newText) const
{
    const bool decimalComma = languageCode_ == QLatin1StringView("tr") || languageCode_ == QLatin1StringView("de");
    const QString decimal = decimalComma ? QStringLiteral(",") : QStringLiteral(".");
    const QString grouping = decimalComma ? QStringLiteral(".") : QStringLiteral(",");

    QString text = newText;
    // Grouping goes before the count, so in Turkish "1.2345" is read as 12345 and then shown as
    // 12.345.
    text.remove(grouping);
    if (text.count(decimal) > 1)
        return oldText;
    text = TextParsingHelpers::keepDigitsAnd(text, decimal);

    const qsizetype decimalAt = text.indexOf(decimal);
    const QString integerPart = decimalAt >= 0 ? text.left(decimalAt) : text;
    QString result = integerPart.isEmpty() ? QString() : TextParsingHelpers::formatIntegerThousands(integerPart, grouping);
    // The mark is added even with no digit after it, so "12," can be typed on; further decimals
    // are cut, not rounded: 12,349 gives 12,34.
    if (decimalAt >= 0)
        result += decimal + text.mid(decimalAt + 1).left(2);
    return result;
}

} // namespace features::offers
