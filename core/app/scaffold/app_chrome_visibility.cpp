#include "core/app/scaffold/app_chrome_visibility.h"

#include "core/app/shell/app_shell_controller.h"
#include "core/app/shell/app_shell_layout.h"

namespace {

bool &autoHide()
{
    static bool value = true;
    return value;
}

} // namespace

bool AppChromeVisibility::autoHideChromeOnScroll()
{
    return autoHide();
}

void AppChromeVisibility::setAutoHideChromeOnScroll(bool enabled)
{
    if (autoHide() == enabled)
        return;
    autoHide() = enabled;
    // Listeners rebuild on a visibility change; turning the setting off brings the bars back.
    if (!enabled)
        AppShellController::instance().showChrome(false);
}

bool AppChromeVisibility::follows(const QSizeF &windowSize)
{
    return AppShellLayout::isPhone(windowSize) && autoHide();
}

bool AppChromeVisibility::barVisible(const QSizeF &windowSize)
{
    return !follows(windowSize) || AppShellController::instance().chromeVisible();
}
