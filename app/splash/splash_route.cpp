/*
 * Wraps a builder for the splash screen in a newly allocated page route.
 */
#include "app/app_namespace.h"
#include "app/splash/splash_route.h"

#include "app/splash/splash_screen.h"
#include "ui/navigation/app_page_route.h"

namespace app {

AppRoute *makeSplashRoute()
{
    return new AppPageRoute([] { return new SplashScreen; });
}

} // namespace app
