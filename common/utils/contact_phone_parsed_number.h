#pragma once

#include "common/common_namespace.h"

#include <QString>

namespace common {

// A phone number as the parser read it: the country it belongs to (ISO 3166-1 alpha-2, upper
// case), that country's calling code and the national significant number (digits only).
struct ContactPhoneParsedNumber {
    QString country;
    int callingCode = 0;
    QString nationalNumber;

    // "+", calling code and national number, no spaces.
    QString e164() const { return QLatin1Char('+') + QString::number(callingCode) + nationalNumber; }

    bool operator==(const ContactPhoneParsedNumber &) const = default;
};

} // namespace common
