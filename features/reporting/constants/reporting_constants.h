#pragma once

#include "features/features_namespace.h"
#include "ui/theme/app_icon_data.h"

namespace features::reporting {

// The reporting tab's fixed sizes and glyphs.
class ReportingConstants {
public:
    static constexpr int kChartHeight = 220;
    static constexpr int kCardSpacing = 16;
    static constexpr int kBarHeight = 32;
    static constexpr int kProfitTrackHeight = 14;

    // The bars of the reports tab, on empty and refused pages and in place of an empty pie.
    static AppIconData reportsIcon();
    // The current-period button: a calendar.
    static AppIconData calendarIcon();
};

} // namespace features::reporting
