/*
 * Gives the date pickers a range from 1 January 2000 to 1 January 2100.
 */
#include "features/assembly_plan/utils/assembly_plan_constants.h"

namespace features::assembly_plan {

QDateTime AssemblyPlanConstants::vyrelDatePickerFirstDate()
{
    return QDateTime(QDate(2000, 1, 1), QTime(0, 0));
}

QDateTime AssemblyPlanConstants::vyrelDatePickerLastDate()
{
    return QDateTime(QDate(2100, 1, 1), QTime(0, 0));
}

} // namespace features::assembly_plan
