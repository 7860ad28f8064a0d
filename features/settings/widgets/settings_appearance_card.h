/*
 * Declares a widget that takes start values and two callbacks and reports choices outward. It has
 * no setters and keeps neither value as a member.
 */
#pragma once

#include "core/stores/app_settings.h"
#include "features/features_namespace.h"

#include <QWidget>

#include <functional>

namespace features::settings {

// Only pointers to the selectors appear here, so these declarations are enough; code that calls
// into a selector needs that selector's own header.
class SettingsLanguageSelector;
class SettingsThemeSelector;

// The theme and the language, each on a card of its own.
class SettingsAppearanceCard : public QWidget {
    Q_OBJECT

public:
    SettingsAppearanceCard(AppSettings::ThemeMode themeMode, const QString &languageCode,
                           std::function<void(AppSettings::ThemeMode)> onThemeChanged,
                           std::function<void(const QString &)> onLanguageChanged, QWidget *parent = nullptr);

    SettingsThemeSelector *themeSelector() const { return theme_; }
    SettingsLanguageSelector *languageSelector() const { return language_; }

    static const QStringList &supportedLanguages();

private:
    SettingsThemeSelector *theme_;
    SettingsLanguageSelector *language_;
};

} // namespace features::settings
