/*
 * Chooses the country a contact phone field starts with. A non-blank number decides by itself;
 * otherwise the remembered country is used, and after that the locale's preference. The remembered
 * value lives in LocalPreferences under one key and is checked when it is read, not when it is
 * saved.
 */
#include "common/common_namespace.h"
#include "common/services/contact_phone_preferences_service.h"

#include "common/utils/contact_phone_country_order.h"
#include "common/utils/contact_phone_number.h"
#include "core/stores/local_preferences.h"

#include <QDebug>

#include <exception>

namespace common {

ContactPhonePreferencesService &ContactPhonePreferencesService::instance()
{
    static ContactPhonePreferencesService service;
    return service;
}

// Stores the text as given; trimming and upper case are applied by parseSupportedCountry() on
// loading.
void ContactPhonePreferencesService::saveLastCountry(const QString &country)
{
    try {
        LocalPreferences::instance().setString(kLastCountryKey, country);
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("Contact phone country save error: ")
                                  + QString::fromUtf8(error.what());
    }
}

// Nothing stored, an unsupported code and a read error all give no value, so
// resolveInitialCountry() falls back to the locale in each case.
std::optional<QString> ContactPhonePreferencesService::loadLastCountry()
{
    try {
        const auto stored = LocalPreferences::instance().getString(kLastCountryKey);
        return stored ? parseSupportedCountry(*stored) : std::nullopt;
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("Contact phone country load error: ")
                                  + QString::fromUtf8(error.what());
        return std::nullopt;
    }
}

QString ContactPhonePreferencesService::resolveInitialCountry(const QString &localeName)
{
    if (const auto remembered = loadLastCountry())
        return *remembered;
    return ContactPhoneCountryOrder::preferredCountryForLocale(localeName);
}

QString ContactPhonePreferencesService::resolveInitialCountryForPhone(const QString &localeName,
                                                                      const QString &phone)
{
    // A phone of only spaces counts as none.
    if (!phone.trimmed().isEmpty())
        return ContactPhoneNumber::resolveCountryForStored(phone);
    return resolveInitialCountry(localeName);
}

// With surrounding spaces and lower case, " de " becomes "DE" and is returned only if the
// preferred list contains it.
std::optional<QString> ContactPhonePreferencesService::parseSupportedCountry(const QString &stored)
{
    const QString code = stored.trimmed().toUpper();
    if (!ContactPhoneCountryOrder::isPreferred(code))
        return std::nullopt;
    return code;
}

} // namespace common
