/*
 * Chooses each label by comparing the whole language code, case included. A code with a region,
 * such as "de_DE", or an empty one matches no branch and gets the English label.
 */
#include "ui/theme/vyrel_localizations.h"
#include "ui/ui_namespace.h"

namespace ui {

QString VyrelLocalizations::backLabel(const QString &languageCode)
{
    if (languageCode == QLatin1String("tr"))
        return QStringLiteral("Geri");
    if (languageCode == QLatin1String("de"))
        return QStringLiteral("Zurück");
    return QStringLiteral("Back");
}

QString VyrelLocalizations::dismissLabel(const QString &languageCode)
{
    if (languageCode == QLatin1String("tr"))
        return QStringLiteral("Kapat");
    if (languageCode == QLatin1String("de"))
        return QStringLiteral("Schließen");
    return QStringLiteral("Dismiss");
}

} // namespace ui
