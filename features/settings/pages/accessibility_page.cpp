/*
 * Offers one switch for hiding the shell's bars on scroll and keeps it in step with the
 * application settings. A flip goes through setAutoHide() into the settings, and the settings'
 * change signal sets the row again, so a change made elsewhere shows up here as well.
 */
#include "features/features_namespace.h"
#include "features/settings/pages/accessibility_page.h"

#include "common/selection/app_switch_row.h"
#include "core/stores/app_settings.h"
#include "features/settings/widgets/settings_auto_hide_chrome_card.h"
#include "common/widgets/settings_single_column_page_body.h"
#include "features/settings/widgets/settings_sub_page_header.h"
#include "ui/scaffold/app_page_scaffold.h"
#include "ui/shell/app_shell_controller.h"

#include <QVBoxLayout>

namespace features::settings {

AccessibilityPage::AccessibilityPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("accessibilityPage"));
    auto *body = new SettingsSingleColumnPageBody;
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    // The body already keeps the column clear of the bars and the window's edges.
    column->setContentsMargins(0, 8, 0, 0);
    card_ = new SettingsAutoHideChromeCard(AppSettings::instance().autoHideChromeOnScroll(), &AccessibilityPage::setAutoHide);
    column->addWidget(card_);
    column->addStretch(1);
    body->setContent(content);
    // With the page as context object, Qt drops this connection when the page is destroyed, so the
    // lambda does not reach a card that is gone.
    connect(&AppSettings::instance(), &AppSettings::autoHideChromeOnScrollChanged, this,
            [this] { card_->row()->setValue(AppSettings::instance().autoHideChromeOnScroll()); });
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(new AppPageScaffold(body, new SettingsSubPageHeader(QStringLiteral("accessibility_title"))));
}

void AccessibilityPage::setAutoHide(bool value)
{
    AppSettings::instance().setAutoHideChromeOnScroll(value);
    // With hiding switched off, scrolling can no longer be relied on to bring the bars back.
    if (!value)
        AppShellController::instance().showChrome();
}

} // namespace features::settings
