/*
 * Passes a tab request to the shared shell controller, using the dedicated open calls for offers
 * and orders and plain selectTab() for other numbers.
 */
#include "features/features_namespace.h"
#include "features/shell/utils/app_shell_tab_activation.h"

#include "ui/shell/app_shell_controller.h"

namespace features::shell {

void activateShellTab(int tab)
{
    AppShellController &c = AppShellController::instance();
    if (tab == AppShellController::kOffersTab)
        c.openOffersTab();
    else if (tab == AppShellController::kOrdersTab)
        c.openOrdersTab();
    else
        c.selectTab(tab);
}

} // namespace features::shell
