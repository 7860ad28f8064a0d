#pragma once

namespace core {

// The states the application goes through as the user switches to it and away from it.
enum class AppLifecycleState {
    resumed,  // in front and receiving input
    inactive, // visible, but another window has the input
    hidden,   // not visible (minimised)
    paused,   // suspended by the platform
};

} // namespace core
