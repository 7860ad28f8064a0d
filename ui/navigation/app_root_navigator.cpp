/*
 * Creates the navigator, gives it an observer and registers it with NavigationService.
 */
#include "ui/navigation/app_root_navigator.h"
#include "ui/ui_namespace.h"

#include "ui/navigation/app_focus_clearing_navigator_observer.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/navigation_service.h"

#include <QObject>

namespace ui {

AppNavigator *createRootNavigator(QWidget *parent)
{
    auto *navigator = new AppNavigator(parent);
    auto *observer = new AppFocusClearingNavigatorObserver;
    navigator->addObserver(observer);
    // destroyed is emitted after ~AppNavigator has run, so the observer outlives the navigator's
    // own teardown.
    QObject::connect(navigator, &QObject::destroyed, [observer] { delete observer; });
    NavigationService::setNavigator(navigator);
    return navigator;
}

} // namespace ui
