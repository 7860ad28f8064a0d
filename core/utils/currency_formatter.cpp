/*
 * Turns the fixed two-decimal text into Turkish notation by regrouping its integer part and
 * swapping the separator.
 */
#include "core/utils/currency_formatter.h"

#include "core/utils/fixed_point_text.h"
#include "core/utils/text_parsing_helpers.h"

#include <cmath>

namespace core {

QString CurrencyFormatter::format(double value)
{
    const QString fixed = FixedPointText::format(value, 2);
    if (!std::isfinite(value))
        return fixed;
    // For 1234.5 the text "1234.50" splits into "1234" and "50" and becomes "1.234,50".
    const qsizetype point = fixed.indexOf(u'.');
    return TextParsingHelpers::formatIntegerThousands(fixed.left(point), QStringLiteral(".")) + u','
        + fixed.mid(point + 1);
}

} // namespace core
