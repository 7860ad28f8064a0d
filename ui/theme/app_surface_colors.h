#pragma once

#include "ui/theme/box_decoration.h"
#include "ui/ui_namespace.h"

namespace ui {

// The page background behind every screen.
class AppSurfaceColors {
public:
    static QColor pageColor(bool dark);
    static BoxDecoration pageDecoration(bool dark);
};

} // namespace ui
