/*
 * Turns a country code into its calling code, asked from the phone-number rules on each call, or
 * into a translation key.
 */
#include "common/common_namespace.h"
#include "common/utils/contact_phone_constants.h"

#include "common/utils/phone_number_library.h"

namespace common {

QString ContactPhoneConstants::dialCode(const QString &country)
{
    const PhoneNumberLibrary *library = PhoneNumberLibrary::instance();
    // A library that did not load gives an empty result, like an unknown region.
    const int code = library ? library->callingCodeForRegion(country.toUpper().toStdString()) : 0;
    return code > 0 ? QString::number(code) : QString();
}

QString ContactPhoneConstants::countryNameKey(const QString &country)
{
    return QStringLiteral("contact_phone_country_") + country.toLower();
}

} // namespace common
