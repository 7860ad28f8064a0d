#include "features/shell/pages/app_shell_route.h"

#include "core/navigation/app_page_route.h"
#include "features/shell/pages/app_shell_page.h"

AppRoute *makeAppShellRoute()
{
    return new AppPageRoute([] { return new AppShellPage; });
}
