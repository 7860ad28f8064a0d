#pragma once

#include "features/features_namespace.h"

#include <QColor>
#include <QDateTime>

namespace features::assembly_plan {

// The plan's fixed colours and the bounds of its date pickers.
class AssemblyPlanConstants {
public:
    // Local midnights: the pickers show the user's own calendar.
    static QDateTime vyrelDatePickerFirstDate();
    static QDateTime vyrelDatePickerLastDate();

    static QColor completedOrderOverlay(bool dark);
    static QColor vyrelWeekendBackground(bool dark);
    static QColor vyrelWeekendBorder(bool dark);
};

} // namespace features::assembly_plan
