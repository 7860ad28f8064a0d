/*
 * Holds the language codes of the sign-in menu and turns a code into its short label.
 */
#include "features/auth/constants/login_constants.h"
#include "features/features_namespace.h"

namespace features::auth {

QStringList LoginConstants::languageCodes()
{
    return {QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("tr")};
}

QString LoginConstants::languageButtonLabelFor(const QString &languageCode)
{
    if (languageCode == QLatin1String("tr"))
        return QStringLiteral("TR");
    if (languageCode == QLatin1String("en"))
        return QStringLiteral("EN");
    if (languageCode == QLatin1String("de"))
        return QStringLiteral("DE");
    // Catches codes outside the menu, so "fr" gives "FR" and an empty code stays empty.
    return languageCode.toUpper();
}

} // namespace features::auth
