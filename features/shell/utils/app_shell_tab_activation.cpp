#include "features/shell/utils/app_shell_tab_activation.h"

#include "ui/shell/app_shell_controller.h"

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
