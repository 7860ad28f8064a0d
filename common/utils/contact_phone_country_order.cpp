/*
 * Picks one country for a locale and builds the picker order around it. The locale name is split
 * into language and region; a listed region wins, otherwise the language decides, and GB is the
 * last resort. Every outcome is therefore an entry of the fixed table, which the ordering relies
 * on when it moves that entry to the front.
 */
#include "common/common_namespace.h"
#include "common/utils/contact_phone_country_order.h"

#include "core/localization/label_translation.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace common {

namespace {

struct CountryEntry {
    const char *code;
    const char *englishName;
};

// The preferred list, in its fixed order.
constexpr CountryEntry kCountries[] = {
    {"TR", "T\xc3\xbcrkiye"},
    {"DE", "Germany"},
    {"AT", "Austria"},
    {"CH", "Switzerland"},
    {"NL", "Netherlands"},
    {"BE", "Belgium"},
    {"FR", "France"},
    {"GB", "United Kingdom"},
    {"US", "United States"},
    {"IT", "Italy"},
    {"ES", "Spain"},
    {"PL", "Poland"},
    {"RO", "Romania"},
    {"BG", "Bulgaria"},
    {"GR", "Greece"},
    {"PT", "Portugal"},
    {"CZ", "Czech Republic"},
    {"HU", "Hungary"},
    {"SK", "Slovakia"},
    {"HR", "Croatia"},
    {"RS", "Serbia"},
    {"SA", "Saudi Arabia"},
    {"AE", "United Arab Emirates"},
    {"QA", "Qatar"},
    {"AZ", "Azerbaijan"},
    {"GE", "Georgia"},
    {"IQ", "Iraq"},
    {"RU", "Russia"},
    {"UA", "Ukraine"},
    {"KZ", "Kazakhstan"},
    {"SE", "Sweden"},
    {"NO", "Norway"},
    {"DK", "Denmark"},
    {"FI", "Finland"},
};

// Replaces withdrawn region codes by their successors before the table is consulted. "en_DD" thus
// gives DE; without the mapping it would fall through to the language and give GB. Other codes
// come back trimmed and upper-cased, and an empty region stays empty.
QString canonicalRegion(const QString &region)
{
    static const QHash<QString, QString> deprecated = {
        {QStringLiteral("BU"), QStringLiteral("MM")}, {QStringLiteral("DD"), QStringLiteral("DE")},
        {QStringLiteral("FX"), QStringLiteral("FR")}, {QStringLiteral("TP"), QStringLiteral("TL")},
        {QStringLiteral("YD"), QStringLiteral("YE")}, {QStringLiteral("ZR"), QStringLiteral("CD")},
    };
    const QString upper = region.trimmed().toUpper();
    return deprecated.value(upper, upper);
}

} // namespace

const QStringList &ContactPhoneCountryOrder::preferredCountries()
{
    // Built on the first call and shared afterwards, so callers may keep the reference but must
    // copy the list before changing it.
    static const QStringList list = [] {
        QStringList codes;
        for (const CountryEntry &entry : kCountries)
            codes << QString::fromLatin1(entry.code);
        return codes;
    }();
    return list;
}

bool ContactPhoneCountryOrder::isPreferred(const QString &country)
{
    return preferredCountries().contains(country);
}

// The comparison is case-sensitive, so the region has to be upper-cased first, as canonicalRegion
// does.
std::optional<QString> ContactPhoneCountryOrder::isoCodeFromRegion(const QString &upperRegion)
{
    if (isPreferred(upperRegion))
        return upperRegion;
    return std::nullopt;
}

QString ContactPhoneCountryOrder::preferredCountryFor(const QString &regionCode,
                                                      const QString &languageCode)
{
    const QString region = canonicalRegion(regionCode);
    if (!region.isEmpty()) {
        if (const auto country = isoCodeFromRegion(region))
            return *country;
    }
    // Reached when the region is empty or not listed: "de_LU" gives DE through its language, while
    // "fr_CA" has no language rule and ends at GB.
    const QString language = languageCode.trimmed().toLower();
    QString byLanguage;
    if (language == QLatin1String("tr"))
        byLanguage = QStringLiteral("TR");
    else if (language == QLatin1String("de"))
        byLanguage = QStringLiteral("DE");
    else if (language == QLatin1String("en"))
        byLanguage = QStringLiteral("GB");
    if (!byLanguage.isEmpty() && isPreferred(byLanguage))
        return byLanguage;
    // English without a region.
    return QStringLiteral("GB");
}

QString ContactPhoneCountryOrder::preferredCountryForLocale(const QString &localeName)
{
    QStringList parts = localeName.trimmed().split(QRegularExpression(QStringLiteral("[-_]")));
    // Splitting yields at least one part even for an empty name, so taking the first is valid; an
    // empty language then leads to GB.
    const QString language = parts.takeFirst();
    // A four-letter script subtag ("sr_Latn_RS") sits between the language and the region.
    QString region;
    for (const QString &part : std::as_const(parts)) {
        // Two characters are a country code, three starting with a digit a numeric area such as
        // "419". The first match ends the search, so in "de_Latn_AT" the script is passed over and
        // AT is taken.
        if (part.size() == 2 || (part.size() == 3 && part.front().isDigit())) {
            region = part;
            break;
        }
    }
    return preferredCountryFor(region, LabelTranslation::canonicalLanguageCode(language));
}

QStringList ContactPhoneCountryOrder::orderedCountriesForLocale(const QString &localeName)
{
    const QString first = preferredCountryForLocale(localeName);
    // This is a copy, so the shared fixed order stays as it is. For "de_CH" the result starts CH,
    // AT, AZ, BE.
    QStringList rest = preferredCountries();
    rest.removeAll(first);
    // Plain code-unit comparison of the English names.
    std::sort(rest.begin(), rest.end(), [](const QString &a, const QString &b) {
        return englishCountryName(a) < englishCountryName(b);
    });
    rest.prepend(first);
    return rest;
}

QString ContactPhoneCountryOrder::englishCountryName(const QString &country)
{
    // An entry's name is read as UTF-8 because the one for TR holds a two-byte letter; the codes
    // are plain ASCII.
    for (const CountryEntry &entry : kCountries) {
        if (country == QLatin1String(entry.code))
            return QString::fromUtf8(entry.englishName);
    }
    return country;
}

} // namespace common
