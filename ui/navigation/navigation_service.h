#pragma once
#include "ui/ui_namespace.h"


namespace ui {

class AppNavigator;

// The application's one root navigator, for code that has no widget of its own to start from
// (error dialogs, toasts from services, routes after sign-in). Null until the root is built.
class NavigationService {
public:
    static AppNavigator *navigator();
    static void setNavigator(AppNavigator *navigator);
};

} // namespace ui
