/*
 * Combines the window size, the user's setting and the shell controller's state: the bar follows
 * scrolling only on a phone with auto-hide switched on, and stays visible in every other case.
 */
#include "core/app/scaffold/app_chrome_visibility.h"

#include "core/app/shell/app_shell_controller.h"
#include "core/app/shell/app_shell_layout.h"
#include "core/stores/app_settings.h"

bool AppChromeVisibility::autoHideChromeOnScroll()
{
    return AppSettings::instance().autoHideChromeOnScroll();
}

bool AppChromeVisibility::follows(const QSizeF &windowSize)
{
    return AppShellLayout::isPhone(windowSize) && autoHideChromeOnScroll();
}

bool AppChromeVisibility::barVisible(const QSizeF &windowSize)
{
    return !follows(windowSize) || AppShellController::instance().chromeVisible();
}
