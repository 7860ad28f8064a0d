#pragma once

#include "common/common_namespace.h"
#include "common/utils/contact_phone_parsed_number.h"

#include <QString>

#include <optional>

namespace common {

// Parsing, checking, storing and showing contact phone numbers on top of libphonenumber.
// Stored numbers are E.164 when they were valid at saving time and the trimmed text as typed
// otherwise; every operation trims its input first and none of them throws.
class ContactPhoneNumber {
public:
    static std::optional<ContactPhoneParsedNumber>
    tryParse(const QString &text, const QString &destinationCountry = QStringLiteral("TR"));
    // Also reads texts stored before numbers carried "+": the country is the first preferred
    // country for which the text is a valid number, else Türkiye.
    static std::optional<ContactPhoneParsedNumber> tryParseStored(const QString &stored);

    static bool isValid(const ContactPhoneParsedNumber &number);

    static QString formatForDisplay(const QString &stored);
    static QString normalizeInputToE164(const QString &typed, const QString &country);
    // An error translation key, or none when the text is blank or a valid number.
    static std::optional<QString> validateOptional(const std::optional<QString> &typed,
                                                   const QString &country);
    static QString formatForNationalInput(const QString &stored, const QString &country);
    static QString resolveCountryForStored(const QString &stored);
    static QString formatPartialNationalInput(const QString &text, const QString &country);

    // The national digits grouped by the country's rules; an incomplete number is grouped as far
    // as it goes.
    static QString nationalFormatting(const QString &nationalDigits, const QString &country);
    static QString nationalFormatting(const ContactPhoneParsedNumber &number);

    static inline const QString kFormatErrorKey = QStringLiteral("create_offer_phone_format_error");

private:
    enum class ParseOutcome { parsed, formatError };
    static ParseOutcome parse(const QString &text, const QString &destinationCountry,
                              ContactPhoneParsedNumber *out);
    static QString groupForCallingCode(const QString &nationalDigits, int callingCode,
                                       const QString &country);
};

} // namespace common
