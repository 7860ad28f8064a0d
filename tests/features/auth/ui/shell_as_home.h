#pragma once

#include "features/auth/controllers/auth_session_hooks.h"
#include "features/shell/pages/app_shell_route.h"
#include "ui/navigation/app_navigator.h"

using namespace features;
using namespace features::auth;
using namespace features::shell;

// The application opens the shell as the signed-in home screen; the signed-out pages' tests wire
// the same so that they follow a sign-in to where the user lands.
inline AuthSessionHooks withShellAsHome(AuthSessionHooks hooks)
{
    hooks.showHome = [](AppNavigator *navigator) { navigator->pushAndRemoveAll(makeAppShellRoute()); };
    return hooks;
}
