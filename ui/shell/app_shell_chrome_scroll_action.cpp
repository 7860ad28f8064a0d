/*
 * Gives each chrome scroll action its qualified name as text; a value outside the enum falls past
 * the switch and returns a null string.
 */
#include "ui/shell/app_shell_chrome_scroll_action.h"
#include "ui/ui_namespace.h"

namespace ui {

QString toString(AppShellChromeScrollAction action)
{
    switch (action) {
    case AppShellChromeScrollAction::show: return QStringLiteral("AppShellChromeScrollAction.show");
    case AppShellChromeScrollAction::hide: return QStringLiteral("AppShellChromeScrollAction.hide");
    case AppShellChromeScrollAction::none: return QStringLiteral("AppShellChromeScrollAction.none");
    }
    return {};
}

} // namespace ui
