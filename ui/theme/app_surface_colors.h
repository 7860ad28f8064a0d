#pragma once

#include "ui/theme/box_decoration.h"

// The page background behind every screen.
class AppSurfaceColors {
public:
    static QColor pageColor(bool dark);
    static BoxDecoration pageDecoration(bool dark);
};
