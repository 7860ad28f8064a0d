/*
 * Puts a tab page scaffold around an empty body and fills in the title and width from the tab
 * number. The constructor and retranslate() look the title up the same way, through the tab's
 * navigation entry.
 */
#include "features/features_namespace.h"
#include "features/shell/pages/shell_tab_placeholder_page.h"

#include "core/localization/label_translation.h"
#include "features/shell/constants/app_shell_constants.h"
#include "features/shell/utils/app_shell_nav_destinations.h"
#include "ui/scaffold/app_tab_page_scaffold.h"
#include "ui/shell/app_shell_controller.h"

#include <QVBoxLayout>

namespace features::shell {

namespace {

double maxWidthFor(int tab)
{
    // Settings and configurator have widths of their own; other tab numbers, unknown ones
    // included, get the list width.
    switch (tab) {
    case AppShellController::kSettingsTab: return app_shell_constants::kSettingsMaxWidth;
    case AppShellController::kConfiguratorTab: return app_shell_constants::kConfiguratorMaxWidth;
    default: return app_shell_constants::kListMaxWidth;
    }
}

} // namespace

ShellTabPlaceholderPage::ShellTabPlaceholderPage(int tab, QWidget *parent)
    : QWidget(parent)
    , tab_(tab)
{
    setObjectName(QStringLiteral("shellTabPage_%1").arg(tab));
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("shellTabBody"));
    scaffold_ = new AppTabPageScaffold(
        LabelTranslation::translate(AppShellNavDestinations::entryForTab(tab).destination.labelKey),
        body, {}, nullptr, maxWidthFor(tab), 24, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold_);
}

// The scaffold was given an already translated string, so a language change needs a fresh lookup
// by the stored tab number.
void ShellTabPlaceholderPage::retranslate()
{
    scaffold_->setTitle(
        LabelTranslation::translate(AppShellNavDestinations::entryForTab(tab_).destination.labelKey));
}

} // namespace features::shell
