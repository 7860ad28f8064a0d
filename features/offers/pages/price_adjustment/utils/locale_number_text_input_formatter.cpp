/*
 * Fits LocaleNumberFormatter to the formatter chain of a text field: that class works on plain
 * texts, and the cursor is settled here.
 */
#include "features/features_namespace.h"
#include "features/offers/pages/price_adjustment/utils/locale_number_text_input_formatter.h"

#include "features/offers/utils/locale_number_formatter.h"

namespace features::offers {

LocaleNumberTextInputFormatter::LocaleNumberTextInputFormatter(std::function<QString()> languageCode)
    : languageCode_(std::move(languageCode))
{
}

TextEditingValue LocaleNumberTextInputFormatter::formatEditUpdate(const TextEditingValue &oldValue,
                                                                  const TextEditingValue &newValue)
{
    const LocaleNumberFormatter formatter(languageCode_());
    const QString text = formatter.formatEditUpdate(oldValue.text, newValue.text);
    // A refused edit keeps the old value as it was, selection included.
    if (text == oldValue.text && newValue.text != oldValue.text)
        return oldValue;
    // An accepted text may differ from what was typed, so the typed cursor position need not fit
    // it; the cursor goes to the end.
    return TextEditingValue::collapsedAtEnd(text);
}

} // namespace features::offers
