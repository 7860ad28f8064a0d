#pragma once

#include "common/common_namespace.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace common {

// The 34 countries the contact-phone field offers, which of them a locale prefers, and the order
// in which the country picker lists them.
class ContactPhoneCountryOrder {
public:
    // The preferred list in its fixed order; legacy numbers without "+" are tried in this order.
    static const QStringList &preferredCountries();
    static bool isPreferred(const QString &country);

    // `localeName` is a locale code as the settings store keeps it: a language with an optional
    // region ("tr", "en_US", "de-AT"). QLocale is not used because it invents a region for a bare
    // language, and a bare "en" must prefer GB.
    static QString preferredCountryForLocale(const QString &localeName);
    // The preferred country first, then the other 33 by English name.
    static QStringList orderedCountriesForLocale(const QString &localeName);
    // The English name used for sorting and searching; a country outside the list is its code.
    static QString englishCountryName(const QString &country);

private:
    static QString preferredCountryFor(const QString &regionCode, const QString &languageCode);
    static std::optional<QString> isoCodeFromRegion(const QString &upperRegion);
};

} // namespace common
