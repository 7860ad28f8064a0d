#include "app/splash/splash_route.h"

#include "core/navigation/app_page_route.h"

#include <QWidget>
#include "features/shell/pages/app_shell_route.h"

// Placeholder until the splash lands: straight to the shell.
AppRoute *makeSplashRoute() { return makeAppShellRoute(); }
