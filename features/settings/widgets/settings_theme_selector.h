/*
 * Fixes the generic segmented control to the theme-mode type; the constructor supplies the
 * segments, so a caller passes just the current mode and a change callback.
 */
#pragma once

#include "core/stores/app_settings.h"
#include "features/features_namespace.h"
#include "features/settings/widgets/settings_segmented_control.h"

namespace features::settings {

// System, light or dark.
class SettingsThemeSelector : public SettingsSegmentedControl<AppSettings::ThemeMode> {
public:
    SettingsThemeSelector(AppSettings::ThemeMode current, std::function<void(const AppSettings::ThemeMode &)> onChanged,
                          QWidget *parent = nullptr);
};

} // namespace features::settings
