#pragma once

#include "common/common_namespace.h"

#include <QString>

#include <optional>

namespace common {

// Remembers on this device the country last chosen for a contact phone number. Reads and writes
// never fail for the caller: a problem is logged and counts as nothing remembered.
class ContactPhonePreferencesService {
public:
    static ContactPhonePreferencesService &instance();

    static inline const QString kLastCountryKey = QStringLiteral("contact_phone_last_country_iso");

    void saveLastCountry(const QString &country);
    std::optional<QString> loadLastCountry();
    // The remembered country, else the one the locale prefers.
    QString resolveInitialCountry(const QString &localeName);
    // For an existing number its own country; for none the initial country.
    QString resolveInitialCountryForPhone(const QString &localeName, const QString &phone);

private:
    ContactPhonePreferencesService() = default;
    static std::optional<QString> parseSupportedCountry(const QString &stored);
};

} // namespace common
