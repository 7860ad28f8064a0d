#include "app/splash/splash_route.h"

#include "app/splash/splash_screen.h"
#include "ui/navigation/app_page_route.h"

AppRoute *makeSplashRoute()
{
    return new AppPageRoute([] { return new SplashScreen; });
}
