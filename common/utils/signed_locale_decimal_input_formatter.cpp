/*
 * Rebuilds the proposed text one character at a time, copying what a signed decimal may hold and
 * dropping the rest. The dash variants are first mapped to "-", so the loop has a single minus to
 * test. The old value is ignored: the result depends only on the new value and the limits given at
 * construction.
 */
#include "common/common_namespace.h"
#include "common/utils/signed_locale_decimal_input_formatter.h"

#include <algorithm>

namespace common {

SignedLocaleDecimalInputFormatter::SignedLocaleDecimalInputFormatter(QString decimalSeparator,
                                                                     int maxIntegerDigits,
                                                                     int maxFractionDigits)
    : decimalSeparator_(std::move(decimalSeparator))
    , maxIntegerDigits_(maxIntegerDigits)
    , maxFractionDigits_(maxFractionDigits)
{
}

TextEditingValue SignedLocaleDecimalInputFormatter::formatEditUpdate(
    const TextEditingValue &, const TextEditingValue &newValue)
{
    QString text = newValue.text;
    // U+2212 minus sign, U+2013 en dash, U+FE63 small hyphen-minus, U+05BE Hebrew maqaf.
    for (const QChar dash : {QChar(0x2212), QChar(0x2013), QChar(0xFE63), QChar(0x05BE)})
        text.replace(dash, QLatin1Char('-'));

    QString output;
    int integerDigits = 0;
    int fractionDigits = 0;
    bool separatorWritten = false;
    for (const QChar c : std::as_const(text)) {
        // A minus counts only as the first character kept, so "1-2" becomes "12".
        if (c == QLatin1Char('-')) {
            if (output.isEmpty())
                output += c;
        } else if (c == QLatin1Char(',') || c == QLatin1Char('.')) {
            if (!separatorWritten) {
                output += decimalSeparator_;
                separatorWritten = true;
            }
        } else if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            // Surplus digits are skipped without ending the loop: with three integer digits
            // allowed, "1234.5" still keeps its separator and its 5.
            if (!separatorWritten && integerDigits < maxIntegerDigits_) {
                output += c;
                ++integerDigits;
            } else if (separatorWritten && fractionDigits < maxFractionDigits_) {
                output += c;
                ++fractionDigits;
            }
        }
    }

    if (output == newValue.text)
        return newValue;
    const int length = int(output.size());
    // Dropped characters can leave the offsets past the end: "12a" with the cursor at 3 becomes
    // "12" with the cursor at 2.
    return TextEditingValue{output, std::clamp(newValue.selectionBase, 0, length),
                            std::clamp(newValue.selectionExtent, 0, length)};
}

} // namespace common
