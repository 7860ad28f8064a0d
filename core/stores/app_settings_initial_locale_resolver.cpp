/*
 * Maps the device language to a code for the first start: a Turkish locale gives "tr", a French
 * one falls back to "en".
 */
#include "core/stores/app_settings_initial_locale_resolver.h"

#include "core/localization/label_translation.h"

namespace core {

QString AppSettingsInitialLocaleResolver::resolveFromDeviceLocale(const QLocale &deviceLocale)
{
    const QString code = LabelTranslation::canonicalLanguageCode(QLocale::languageToCode(deviceLocale.language())).toLower();
    if (code == u"tr" || code == u"de")
        return code;
    return QStringLiteral("en");
}

} // namespace core
