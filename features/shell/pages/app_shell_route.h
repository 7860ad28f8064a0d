#pragma once
#include "features/features_namespace.h"


namespace ui { class AppRoute; }

namespace features::shell {

// The route of the shell, for the splash and the sign-in flow to push (or replace themselves
// with) on the application's navigator.
AppRoute *makeAppShellRoute();

} // namespace features::shell
