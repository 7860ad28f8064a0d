#pragma once
#include "ui/ui_namespace.h"


namespace ui {

class AppRoute;

// Hears a navigator's route changes. Every notification has an empty default.
class AppNavigatorObserver {
public:
    virtual ~AppNavigatorObserver() = default;
    virtual void didPush(AppRoute *route, AppRoute *previousRoute) {}
    virtual void didPop(AppRoute *route, AppRoute *previousRoute) {}
    virtual void didRemove(AppRoute *route, AppRoute *previousRoute) {}
    virtual void didReplace(AppRoute *newRoute, AppRoute *oldRoute) {}
    virtual void didStartUserGesture(AppRoute *route, AppRoute *previousRoute) {}
};

} // namespace ui
