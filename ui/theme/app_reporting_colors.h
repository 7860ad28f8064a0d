#pragma once

#include "ui/ui_namespace.h"

#include <QColor>

namespace ui {

// The reporting charts' series. Each colour stands for one figure and its legend entry says so,
// so a colour keeps its meaning in both themes; only the ink around the charts (axis texts, grid
// lines, the stat cards' ground) follows the theme.
class AppReportingColors {
public:
    static QColor convertedOffers();
    static QColor unconvertedOffers();
    static QColor trendOffers();
    static QColor trendOrders();
    static QColor stainlessVolume();
    static QColor galvanizedVolume();
    static QColor revenue();
    static QColor totalCost();
    static QColor grossProfit();
    static QColor loss();
    static QColor materialCost();
    static QColor productionLaborCost();
    static QColor assemblyLaborCost();
    static QColor shippingCost();

    // Axis values and labels, legend texts: the theme's muted and main text.
    static QColor chartPrimaryText();
    static QColor chartSecondaryText();
    // The faint horizontal grid of the line charts (drawn at half opacity on top).
    static QColor chartGrid();
    // The tinted ground of a stat card and the empty track of a bar.
    static QColor statCardFill();
    static QColor barTrack();
    // The dot of a metric row that names no colour of its own.
    static QColor metricDot();
};

} // namespace ui
