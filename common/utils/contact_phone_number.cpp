#include "common/common_namespace.h"
#include "common/utils/contact_phone_number.h"

#include "common/utils/contact_phone_country_order.h"
#include "common/utils/phone_number_library.h"
#include "core/utils/text_parsing_helpers.h"

#include <string>

namespace common {

ContactPhoneNumber::ParseOutcome ContactPhoneNumber::parse(const QString &text,
                                                          const QString &destinationCountry,
                                                          ContactPhoneParsedNumber *out)
{
    // Without the rules no text is a number: every caller already handles a text that is not.
    const PhoneNumberLibrary *library = PhoneNumberLibrary::instance();
    if (!library)
        return ParseOutcome::formatError;
    PhoneNumberLibrary::Number number;
    // "ZZ" is the unknown region: an international text carries its own calling code.
    const std::string region = text.startsWith(QLatin1Char('+'))
                                   ? std::string("ZZ")
                                   : destinationCountry.toUpper().toStdString();
    if (!library->parse(text.toStdString(), region, &number))
        return ParseOutcome::formatError;

    std::string country = number.region;
    // An invalid number has no region of its own; it belongs to the main country of its calling
    // code (the destination country when that shares the code).
    if (country.empty() || country == "ZZ") {
        const std::string destination = destinationCountry.toUpper().toStdString();
        if (library->callingCodeForRegion(destination) == number.callingCode)
            country = destination;
        else
            country = library->regionForCallingCode(number.callingCode);
    }
    std::string nationalNumber = number.nationalNumber;
    // The parser keeps the national prefix of a number too short to be complete ("0532" in
    // Türkiye). Typed into the box beside the country selector the prefix is noise: drop it, as
    // it is dropped from a complete number. Countries without a national prefix keep every digit.
    if (!text.startsWith(QLatin1Char('+')) && !number.valid) {
        const std::string prefix = library->nationalPrefixForRegion(country);
        if (!prefix.empty() && nationalNumber.size() > prefix.size()
            && nationalNumber.compare(0, prefix.size(), prefix) == 0)
            nationalNumber.erase(0, prefix.size());
    }
    *out = ContactPhoneParsedNumber{QString::fromStdString(country), number.callingCode,
                                    QString::fromStdString(nationalNumber)};
    return ParseOutcome::parsed;
}

std::optional<ContactPhoneParsedNumber> ContactPhoneNumber::tryParse(
    const QString &text, const QString &destinationCountry)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    ContactPhoneParsedNumber number;
    if (parse(trimmed, destinationCountry, &number) != ParseOutcome::parsed)
        return std::nullopt;
    return number;
}

bool ContactPhoneNumber::isValid(const ContactPhoneParsedNumber &number)
{
    const PhoneNumberLibrary *library = PhoneNumberLibrary::instance();
    return library
           && library->isValidForRegion(number.e164().toStdString(), number.country.toStdString());
}

std::optional<ContactPhoneParsedNumber> ContactPhoneNumber::tryParseStored(const QString &stored)
{
    const QString trimmed = stored.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (!trimmed.startsWith(QLatin1Char('+'))) {
        for (const QString &country : ContactPhoneCountryOrder::preferredCountries()) {
            const auto number = tryParse(trimmed, country);
            if (number && isValid(*number))
                return number;
        }
    }
    return tryParse(trimmed);
}

QString ContactPhoneNumber::groupForCallingCode(const QString &nationalDigits, int callingCode,
                                                const QString &country)
{
    if (nationalDigits.isEmpty())
        return QString();
    const PhoneNumberLibrary *library = PhoneNumberLibrary::instance();
    if (!library)
        return nationalDigits;
    // The as-you-type formatter groups incomplete numbers too. Fed the international form, it
    // leaves out the national prefix, which the box next to the country selector must not show.
    const std::string prefix = "+" + std::to_string(callingCode);
    QString grouped = QString::fromStdString(
        library->formatAsYouType(country.toUpper().toStdString(), prefix + nationalDigits.toStdString()));
    const QString qPrefix = QString::fromStdString(prefix);
    if (!grouped.startsWith(qPrefix))
        return nationalDigits;
    grouped = grouped.mid(qPrefix.size()).trimmed();
    // The formatter separates the calling code with a space or a dash depending on the country.
    while (grouped.startsWith(QLatin1Char('-')))
        grouped = grouped.mid(1).trimmed();
    return grouped.isEmpty() ? nationalDigits : grouped;
}

QString ContactPhoneNumber::nationalFormatting(const QString &nationalDigits, const QString &country)
{
    const PhoneNumberLibrary *library = PhoneNumberLibrary::instance();
    const int callingCode =
        library ? library->callingCodeForRegion(country.toUpper().toStdString()) : 0;
    if (callingCode <= 0)
        return nationalDigits;
    return groupForCallingCode(nationalDigits, callingCode, country);
}

QString ContactPhoneNumber::nationalFormatting(const ContactPhoneParsedNumber &number)
{
    return groupForCallingCode(number.nationalNumber, number.callingCode, number.country);
}

QString ContactPhoneNumber::formatForDisplay(const QString &stored)
{
    const QString trimmed = stored.trimmed();
    if (trimmed.isEmpty())
        return QString();
    const auto number = tryParseStored(trimmed);
    if (!number)
        return trimmed;
    return QLatin1Char('+') + QString::number(number->callingCode) + QLatin1Char(' ')
           + nationalFormatting(*number);
}

QString ContactPhoneNumber::normalizeInputToE164(const QString &typed, const QString &country)
{
    const QString trimmed = typed.trimmed();
    if (trimmed.isEmpty())
        return QString();
    const auto number = tryParse(trimmed, country);
    if (number && isValid(*number))
        return number->e164();
    return trimmed;
}

std::optional<QString> ContactPhoneNumber::validateOptional(const std::optional<QString> &typed,
                                                            const QString &country)
{
    if (!typed || typed->trimmed().isEmpty())
        return std::nullopt;
    const auto number = tryParse(*typed, country);
    if (!number || !isValid(*number))
        return kFormatErrorKey;
    return std::nullopt;
}

QString ContactPhoneNumber::formatForNationalInput(const QString &stored, const QString &country)
{
    const QString trimmed = stored.trimmed();
    if (trimmed.isEmpty())
        return QString();
    auto number = tryParseStored(trimmed);
    if (!number)
        number = tryParse(trimmed, country);
    if (!number)
        return trimmed;
    return nationalFormatting(*number);
}

QString ContactPhoneNumber::resolveCountryForStored(const QString &stored)
{
    const auto number = tryParseStored(stored);
    return number ? number->country : QStringLiteral("TR");
}

QString ContactPhoneNumber::formatPartialNationalInput(const QString &text, const QString &country)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QString();
    if (trimmed.startsWith(QLatin1Char('+'))) {
        if (const auto number = tryParse(trimmed))
            return nationalFormatting(*number);
    }
    ContactPhoneParsedNumber number;
    if (parse(trimmed, country, &number) == ParseOutcome::parsed)
        return nationalFormatting(number);

    QString digits = TextParsingHelpers::digitsOnly(trimmed);
    if (digits.size() > 1 && digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    if (digits.isEmpty())
        return QString();
    return nationalFormatting(digits, country);
}

} // namespace common
