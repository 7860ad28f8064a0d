#pragma once
#include "app/app_namespace.h"


namespace app {

// Connects the subsystems that do not know each other: the authentication controller's hooks,
// the post-sign-in work's jobs, the shell's start-up work. Called once, before the first screen.
void installAppWiring();

// Everything the module's entry point installs before the start-up runs: the error dialog, the
// wiring above and the start-up's own steps. The wiring test audits what this leaves.
void installApplication();

} // namespace app
