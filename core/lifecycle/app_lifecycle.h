#pragma once

#include "core/lifecycle/app_lifecycle_observer.h"
#include "core/lifecycle/app_lifecycle_state.h"

#include <QMetaObject>

#include <vector>

namespace core {

// Tells the registered observers when the application's state changes. The state follows the
// window system's application state: the application is resumed when one of its windows gets
// the input again, inactive when another program has it, hidden when minimised.
//
// Observers are not owned; each removes itself before it is destroyed.
class AppLifecycle {
public:
    static AppLifecycle &instance();

    void addObserver(AppLifecycleObserver *observer);
    void removeObserver(AppLifecycleObserver *observer);

    AppLifecycleState state() const { return state_; }
    // Delivers `state` to every observer when it differs from the current one. The window
    // system's changes arrive here; tests call it to play a change.
    void notify(AppLifecycleState state);

private:
    AppLifecycle();

    std::vector<AppLifecycleObserver *> observers_;
    AppLifecycleState state_ = AppLifecycleState::resumed;
    QMetaObject::Connection connection_;
};

} // namespace core
