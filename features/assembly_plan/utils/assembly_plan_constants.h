#pragma once

#include "features/features_namespace.h"

#include <QDateTime>

namespace features::assembly_plan {

// The bounds of the plan's date pickers. Local midnights: the pickers show the user's own
// calendar. The plan's fixed tints are the theme's (ui::AppAssemblyPlanColors).
class AssemblyPlanConstants {
public:
    static QDateTime vyrelDatePickerFirstDate();
    static QDateTime vyrelDatePickerLastDate();
};

} // namespace features::assembly_plan
