/*
 * Supplies a segmented control with its three theme-mode segments and leaves the selection and the
 * change callback to the base class. Each label is plain text, translated when the list is built.
 */
#include "features/features_namespace.h"
#include "features/settings/widgets/settings_theme_selector.h"

#include "core/localization/label_translation.h"
#include "ui/theme/vyrel_theme_scope.h"

namespace features::settings {

namespace {
SettingsThemeSelector::Segments themeSegments()
{
    return {{AppSettings::ThemeMode::System, LabelTranslation::translate(QStringLiteral("theme_system"))},
            {AppSettings::ThemeMode::Light, LabelTranslation::translate(QStringLiteral("theme_light"))},
            {AppSettings::ThemeMode::Dark, LabelTranslation::translate(QStringLiteral("theme_dark"))}};
}
} // namespace

SettingsThemeSelector::SettingsThemeSelector(AppSettings::ThemeMode current,
                                             std::function<void(const AppSettings::ThemeMode &)> onChanged,
                                             QWidget *parent)
    : SettingsSegmentedControl(current, std::move(onChanged), themeSegments(), parent)
{
    setObjectName(QStringLiteral("settingsThemeSelector"));
    // The stored segments hold finished strings and no keys, so a new language needs the whole
    // list built again.
    VyrelThemeScope::followLanguage(this, [this] { setSegments(themeSegments()); });
}

} // namespace features::settings
