#include "common/common_namespace.h"
#include "common/utils/contact_phone_number.h"

#include "common/utils/contact_phone_country_order.h"
#include "core/utils/text_parsing_helpers.h"

#include <phonenumbers/asyoutypeformatter.h>
#include <phonenumbers/phonenumber.pb.h>
#include <phonenumbers/phonenumberutil.h>

#include <memory>
#include <string>

namespace common {

using i18n::phonenumbers::AsYouTypeFormatter;
using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberUtil;

namespace {

PhoneNumberUtil &util()
{
    return *PhoneNumberUtil::GetInstance();
}

} // namespace

ContactPhoneNumber::ParseOutcome ContactPhoneNumber::parse(const QString &text,
                                                          const QString &destinationCountry,
                                                          ContactPhoneParsedNumber *out)
{
    PhoneNumber number;
    // "ZZ" is the unknown region: an international text carries its own calling code.
    const std::string region = text.startsWith(QLatin1Char('+'))
                                   ? std::string("ZZ")
                                   : destinationCountry.toUpper().toStdString();
    if (util().Parse(text.toStdString(), region, &number) != PhoneNumberUtil::NO_PARSING_ERROR)
        return ParseOutcome::formatError;

    std::string country;
    util().GetRegionCodeForNumber(number, &country);
    // An invalid number has no region of its own; it belongs to the main country of its calling
    // code (the destination country when that shares the code).
    if (country.empty() || country == "ZZ") {
        const std::string destination = destinationCountry.toUpper().toStdString();
        if (util().GetCountryCodeForRegion(destination) == number.country_code())
            country = destination;
        else
            util().GetRegionCodeForCountryCode(number.country_code(), &country);
    }
    std::string nationalNumber;
    util().GetNationalSignificantNumber(number, &nationalNumber);
    // The parser keeps the national prefix of a number too short to be complete ("0532" in
    // Türkiye). Typed into the box beside the country selector the prefix is noise: drop it, as
    // it is dropped from a complete number. Countries without a national prefix keep every digit.
    if (!text.startsWith(QLatin1Char('+')) && !util().IsValidNumber(number)) {
        std::string prefix;
        util().GetNddPrefixForRegion(country, true, &prefix);
        if (!prefix.empty() && nationalNumber.size() > prefix.size()
            && nationalNumber.compare(0, prefix.size(), prefix) == 0)
            nationalNumber.erase(0, prefix.size());
    }
    *out = ContactPhoneParsedNumber{QString::fromStdString(country), int(number.country_code()),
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
    PhoneNumber parsed;
    if (util().Parse(number.e164().toStdString(), "ZZ", &parsed) != PhoneNumberUtil::NO_PARSING_ERROR)
        return false;
    return util().IsValidNumberForRegion(parsed, number.country.toStdString());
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
    // The as-you-type formatter groups incomplete numbers too. Fed the international form, it
    // leaves out the national prefix, which the box next to the country selector must not show.
    std::unique_ptr<AsYouTypeFormatter> formatter(
        util().GetAsYouTypeFormatter(country.toUpper().toStdString()));
    const std::string prefix = "+" + std::to_string(callingCode);
    std::string result;
    for (const char c : prefix + nationalDigits.toStdString())
        formatter->InputDigit(c, &result);

    QString grouped = QString::fromStdString(result);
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
    const int callingCode = util().GetCountryCodeForRegion(country.toUpper().toStdString());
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
