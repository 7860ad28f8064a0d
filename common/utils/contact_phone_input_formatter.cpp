/*
 * Rewrites the whole text on every edit, either as the national part of a parsed "+" number or as
 * grouped partial input for the current country. The result is built from the new text alone, so
 * the incoming selection is not carried over.
 */
#include "common/common_namespace.h"
#include "common/utils/contact_phone_input_formatter.h"

#include "common/utils/contact_phone_number.h"

namespace common {

ContactPhoneInputFormatter::ContactPhoneInputFormatter(
    QString country, InternationalNumberCallback onInternationalNumber)
    : country_(std::move(country))
    , onInternationalNumber_(std::move(onInternationalNumber))
{
}

TextEditingValue ContactPhoneInputFormatter::formatEditUpdate(const TextEditingValue &,
                                                              const TextEditingValue &newValue)
{
    const QString trimmed = newValue.text.trimmed();
    QString output;
    std::optional<ContactPhoneParsedNumber> international;
    if (trimmed.startsWith(QLatin1Char('+')))
        international = ContactPhoneNumber::tryParse(trimmed);
    if (international) {
        // The callback runs before the new text is returned. The grouping uses the parsed number's
        // own country, so it does not depend on the callback having changed country_.
        if (onInternationalNumber_)
            onInternationalNumber_(*international);
        output = ContactPhoneNumber::nationalFormatting(*international);
    } else {
        output = ContactPhoneNumber::formatPartialNationalInput(newValue.text, country_);
    }
    return TextEditingValue::collapsedAtEnd(output);
}

} // namespace common
