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
    // Weekend day numbers and weekday names: a deeper amber on light surfaces, a lighter one on
    // dark ones, so both read against the weekend tint.
    static QColor weekendAccent(bool dark);
    // The finished-order pill and its ink, the same in both themes.
    static QColor completedBadge();
    static QColor completedBadgeText();
};

} // namespace ui
