#pragma once

#include "core/lifecycle/app_lifecycle_state.h"

namespace core {

// Something that reacts to the application coming back to the front or going away.
class AppLifecycleObserver {
public:
    virtual ~AppLifecycleObserver() = default;
    virtual void didChangeAppLifecycleState(AppLifecycleState state) = 0;
};

} // namespace core
