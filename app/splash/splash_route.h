#pragma once
#include "app/app_namespace.h"


namespace ui { class AppRoute; }

namespace app {

// The home route of every launch.
AppRoute *makeSplashRoute();

} // namespace app
