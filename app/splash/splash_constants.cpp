#include "app/app_namespace.h"
#include "app/splash/splash_constants.h"

namespace app {
} // namespace app
