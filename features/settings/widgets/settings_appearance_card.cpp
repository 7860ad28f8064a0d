/*
 * Connects two selectors to the caller's callbacks and frames them as titled cards in one column.
 * A choice travels from the selector through a small lambda to the callback; nothing is applied or
 * saved here.
 */
#include "features/features_namespace.h"
#include "features/settings/widgets/settings_appearance_card.h"

#include "features/settings/widgets/settings_card.h"
#include "features/settings/widgets/settings_language_selector.h"
#include "features/settings/widgets/settings_theme_selector.h"

#include <QVBoxLayout>

namespace features::settings {

namespace {
constexpr QMargins kCardInsets{10, 10, 10, 10};
} // namespace

const QStringList &SettingsAppearanceCard::supportedLanguages()
{
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid. The selector receives the codes in this order.
    static const QStringList languages{QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("tr")};
    return languages;
}

SettingsAppearanceCard::SettingsAppearanceCard(AppSettings::ThemeMode themeMode, const QString &languageCode,
                                               std::function<void(AppSettings::ThemeMode)> onThemeChanged,
                                               std::function<void(const QString &)> onLanguageChanged, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("settingsAppearanceCard"));
    // The wrapper lets a caller pass an empty callback, since calling an empty std::function
    // throws.
    theme_ = new SettingsThemeSelector(themeMode, [onThemeChanged](const AppSettings::ThemeMode &mode) {
        if (onThemeChanged)
            onThemeChanged(mode);
    });
    // Choosing the language already shown changes nothing.
    language_ = new SettingsLanguageSelector(languageCode, supportedLanguages(),
                                             [onLanguageChanged, languageCode](const QString &code) {
                                                 // languageCode is the code the card was built with:
                                                 // given "en", a choice of "de" is reported and one
                                                 // of "en" is dropped.
                                                 if (onLanguageChanged && code != languageCode)
                                                     onLanguageChanged(code);
                                             });
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(new SettingsCard(QStringLiteral("is_dark_theme"), {theme_}, kCardInsets));
    column->addWidget(new SettingsCard(QStringLiteral("app_language"), {language_}, kCardInsets));
}

} // namespace features::settings
