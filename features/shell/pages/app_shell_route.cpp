/*
 * Wraps creation of the shell page in a factory lambda that returns a new, parentless widget.
 */
#include "features/features_namespace.h"
#include "features/shell/pages/app_shell_route.h"

#include "features/shell/pages/app_shell_page.h"
#include "ui/navigation/app_page_route.h"

namespace features::shell {

AppRoute *makeAppShellRoute()
{
    return new AppPageRoute([] { return new AppShellPage; });
}

} // namespace features::shell
