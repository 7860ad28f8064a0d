#pragma once

#include "ui/ui_namespace.h"

#include <QSizeF>

namespace ui {

// Whether the auto-hiding chrome follows the shell controller's visibility for a window size:
// only on phone sizes with the auto-hide setting on; otherwise the chrome always shows.
class AppChromeVisibility {
public:
    // The settings store's auto-hide flag.
    static bool autoHideChromeOnScroll();
    static bool follows(const QSizeF &windowSize);
    // The visibility a bar should have now in a window of `windowSize`.
    static bool barVisible(const QSizeF &windowSize);
};

} // namespace ui
