/*
 * Turns a list of language codes into segments for the generic control, pairing each code, which
 * is the value the callback receives, with the name to show.
 */
#include "features/features_namespace.h"
#include "features/settings/widgets/settings_language_selector.h"

namespace features::settings {

namespace {
SettingsLanguageSelector::Segments languageSegments(const QStringList &supported)
{
    SettingsLanguageSelector::Segments segments;
    for (const QString &code : supported)
        segments.append({code, SettingsLanguageSelector::languageName(code)});
    return segments;
}
} // namespace

SettingsLanguageSelector::SettingsLanguageSelector(const QString &current, const QStringList &supported,
                                                   std::function<void(const QString &)> onChanged, QWidget *parent)
    : SettingsSegmentedControl(current, std::move(onChanged), languageSegments(supported), parent)
{
    setObjectName(QStringLiteral("settingsLanguageSelector"));
}

// The names are literals and not translated, so they read the same whatever the current language
// is. Codes are compared exactly: "de" gives "Deutsch", while "DE" or "de_AT" falls through and is
// shown unchanged.
QString SettingsLanguageSelector::languageName(const QString &code)
{
    if (code == QLatin1String("tr"))
        return QStringLiteral("Türkçe");
    if (code == QLatin1String("en"))
        return QStringLiteral("English");
    if (code == QLatin1String("de"))
        return QStringLiteral("Deutsch");
    return code;
}

} // namespace features::settings
