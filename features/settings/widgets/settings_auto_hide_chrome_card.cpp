/*
 * Wraps one labelled switch in a grouped section card and passes its changes to the caller's
 * callback.
 */
#include "features/features_namespace.h"
#include "features/settings/widgets/settings_auto_hide_chrome_card.h"

#include "common/selection/app_switch_row.h"
#include "features/settings/widgets/settings_grouped_section_card.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QLabel>
#include <QVBoxLayout>

namespace features::settings {

SettingsAutoHideChromeCard::SettingsAutoHideChromeCard(bool value, std::function<void(bool)> onChanged, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("settingsAutoHideChromeCard"));
    // The labels get a translation key and a member of the colour scheme rather than fixed text
    // and a fixed colour, which leaves looking up the current ones to the theme scope.
    auto *title = new QLabel;
    VyrelThemeScope::translateLabel(title, QStringLiteral("auto_hide_chrome_on_scroll_label"));
    VyrelThemeScope::colorLabel(title, &VyrelColorScheme::foreground);
    auto *subtitle = new QLabel;
    VyrelThemeScope::translateLabel(subtitle, QStringLiteral("auto_hide_chrome_on_scroll_hint"));
    VyrelThemeScope::colorLabel(subtitle, &VyrelColorScheme::mutedForeground);
    // The start value and the callback go straight into the row and the card keeps no copy, so
    // row_ is its one link to the switch afterwards.
    row_ = new AppSwitchRow(title, subtitle, value, std::move(onChanged));
    SettingsGroupedSectionCard::Options options;
    options.contentInsets = QMargins(16, 10, 16, 10);
    options.withBorder = true;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SettingsGroupedSectionCard(QStringLiteral("accessibility_display_section"), row_, options));
}

} // namespace features::settings
