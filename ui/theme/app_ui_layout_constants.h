#pragma once

#include "ui/ui_namespace.h"

#include <QMargins>

namespace ui {

class AppUiLayoutConstants {
public:
    // `insets` grown by the safe-area insets at the top and bottom of the window.
    static QMargins scrollPaddingWithTopInset(const QMargins &safeArea, const QMargins &insets);
};

} // namespace ui
