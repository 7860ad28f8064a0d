#pragma once
#include "app/app_namespace.h"


namespace app {

// Connects the subsystems that do not know each other: the authentication controller's hooks,
// the post-sign-in work's jobs, the shell's start-up work. Called once, before the first screen.
void installAppWiring();

} // namespace app
