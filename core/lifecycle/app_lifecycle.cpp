/*
 * Translates Qt's application state into AppLifecycleState and passes changes on to the registered
 * observers. The one instance reads the state when it is first used, then follows
 * applicationStateChanged through notify, which drops repeats.
 */
#include "core/lifecycle/app_lifecycle.h"

#include <QGuiApplication>

#include <algorithm>

namespace core {

namespace {

AppLifecycleState fromApplicationState(Qt::ApplicationState state)
{
    switch (state) {
    case Qt::ApplicationActive:
        return AppLifecycleState::resumed;
    case Qt::ApplicationInactive:
        return AppLifecycleState::inactive;
    case Qt::ApplicationHidden:
        return AppLifecycleState::hidden;
    case Qt::ApplicationSuspended:
        return AppLifecycleState::paused;
    }
    return AppLifecycleState::inactive;
}

} // namespace

AppLifecycle &AppLifecycle::instance()
{
    static AppLifecycle lifecycle;
    return lifecycle;
}

AppLifecycle::AppLifecycle()
{
    // Without a QGuiApplication at first use, the state stays resumed and nothing is connected;
    // later calls do not retry, so the application object must exist first.
    if (auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        state_ = fromApplicationState(QGuiApplication::applicationState());
        connection_ = QObject::connect(application, &QGuiApplication::applicationStateChanged, application,
                                       [this](Qt::ApplicationState state) { notify(fromApplicationState(state)); });
    }
}

void AppLifecycle::addObserver(AppLifecycleObserver *observer)
{
    if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
        observers_.push_back(observer);
}

void AppLifecycle::removeObserver(AppLifecycleObserver *observer)
{
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

void AppLifecycle::notify(AppLifecycleState state)
{
    if (state == state_)
        return;
    // Set before the round starts, so an observer that asks state() sees the new value.
    state_ = state;
    // A copy: an observer may remove itself (or another) while being told.
    const auto observers = observers_;
    for (AppLifecycleObserver *observer : observers) {
        // The copy may still hold an observer that an earlier callback removed and destroyed, so
        // each pointer is looked up in the live list before it is used.
        if (std::find(observers_.begin(), observers_.end(), observer) != observers_.end())
            observer->didChangeAppLifecycleState(state);
    }
}

} // namespace core
