#pragma once

#include "ui/ui_namespace.h"

#include <optional>

class QWidget;

namespace ui {

// What a scroll view reports to the widgets above it while it scrolls. It travels up the parent
// chain (see ScrollNotificationEvent) so that a shell or a scaffold can react to any list.
struct ScrollNotification {
    enum class Kind { start, update, end };

    Kind kind = Kind::update;
    int depth = 0;          // 0 for the nearest scroll view of the listener
    bool vertical = true;
    std::optional<double> delta; // pixels moved by this update; only updates carry one
    bool fromDrag = false;       // the user is dragging (not a wheel or a fling)
    double pixels = 0;
    double maxScrollExtent = 0;
};

} // namespace ui
