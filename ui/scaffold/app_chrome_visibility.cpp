/*
 * Combines the window size, the stored auto-hide setting and the shell controller's flag into one
 * answer for a bar; a window that does not follow the controller gets true whatever the flag says.
 */
#include "ui/scaffold/app_chrome_visibility.h"
#include "ui/ui_namespace.h"

#include "core/stores/app_settings.h"
#include "ui/shell/app_shell_controller.h"
#include "ui/shell/app_shell_layout.h"

namespace ui {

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

} // namespace ui
