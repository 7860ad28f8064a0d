#pragma once

#include "ui/navigation/app_navigator_observer.h"
#include "ui/ui_namespace.h"

namespace ui {

// Drops the keyboard focus once a route has gone, so no text field of a closed page keeps it,
// and brings back the shell's bars that a scrolled page may have hidden.
class AppFocusClearingNavigatorObserver : public AppNavigatorObserver {
public:
    void didPop(AppRoute *route, AppRoute *previousRoute) override;
    void didRemove(AppRoute *route, AppRoute *previousRoute) override;
    void didReplace(AppRoute *newRoute, AppRoute *oldRoute) override;
    void didStartUserGesture(AppRoute *route, AppRoute *previousRoute) override;

private:
    void unfocusAfterFrame();
};

} // namespace ui
