#pragma once

#include "common/common_namespace.h"

#include <QString>

namespace common {

// Calling codes and the translation keys of the country names of the contact-phone field.
class ContactPhoneConstants {
public:
    // The calling code digits of `country` (no "+"); empty for a code the parser does not know.
    static QString dialCode(const QString &country);
    // "contact_phone_country_" followed by the lower-case code.
    static QString countryNameKey(const QString &country);
};

} // namespace common
