/*
 * Keeps one process-wide weak pointer to the root navigator: the setter replaces it, and the
 * getter returns null once that navigator is destroyed.
 */
#include "ui/navigation/navigation_service.h"
#include "ui/ui_namespace.h"

#include "ui/navigation/app_navigator.h"

#include <QPointer>

namespace ui {

namespace {

QPointer<AppNavigator> &rootNavigator()
{
    static QPointer<AppNavigator> navigator;
    return navigator;
}

} // namespace

AppNavigator *NavigationService::navigator()
{
    return rootNavigator();
}

void NavigationService::setNavigator(AppNavigator *navigator)
{
    rootNavigator() = navigator;
}

} // namespace ui
