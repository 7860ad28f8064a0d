#pragma once

#include "ui/ui_namespace.h"

#include <QColor>

namespace ui {

// The assembly plan's fixed tints, each for the dark flag: finished orders in green, weekend
// days in amber, a shade stronger on dark surfaces.
class AppAssemblyPlanColors {
public:
    static QColor completedOrderOverlay(bool dark);
    static QColor vyrelWeekendBackground(bool dark);
    static QColor vyrelWeekendBorder(bool dark);
};

} // namespace ui
