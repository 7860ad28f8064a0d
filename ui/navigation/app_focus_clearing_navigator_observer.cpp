/*
 * Reacts to route changes by asking the shell to show its bars and by queueing a focus clear. A
 * replacement only clears the focus, and a user gesture only brings back the bars.
 */
#include "ui/navigation/app_focus_clearing_navigator_observer.h"
#include "ui/ui_namespace.h"

#include "ui/shell/app_shell_controller.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace ui {

void AppFocusClearingNavigatorObserver::didPop(AppRoute *, AppRoute *)
{
    unfocusAfterFrame();
    AppShellController::instance().showChrome(false);
}

void AppFocusClearingNavigatorObserver::didRemove(AppRoute *, AppRoute *)
{
    unfocusAfterFrame();
    AppShellController::instance().showChrome(false);
}

void AppFocusClearingNavigatorObserver::didReplace(AppRoute *, AppRoute *)
{
    unfocusAfterFrame();
}

void AppFocusClearingNavigatorObserver::didStartUserGesture(AppRoute *, AppRoute *)
{
    AppShellController::instance().showChrome(false);
}

void AppFocusClearingNavigatorObserver::unfocusAfterFrame()
{
    // Runs once control is back in the event loop, so it clears whichever widget holds the focus
    // by then.
    QTimer::singleShot(0, qApp, [] {
        if (QWidget *focused = QApplication::focusWidget())
            focused->clearFocus();
    });
}

} // namespace ui
