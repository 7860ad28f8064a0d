#include "features/assembly_plan/utils/assembly_plan_constants.h"

namespace features::assembly_plan {

namespace {

QColor withOpacity(QRgb rgb, double opacity)
{
    QColor colour = QColor::fromRgb(rgb);
    colour.setAlphaF(static_cast<float>(opacity));
    return colour;
}

} // namespace

QDateTime AssemblyPlanConstants::vyrelDatePickerFirstDate()
{
    return QDateTime(QDate(2000, 1, 1), QTime(0, 0));
}

QDateTime AssemblyPlanConstants::vyrelDatePickerLastDate()
{
    return QDateTime(QDate(2100, 1, 1), QTime(0, 0));
}

QColor AssemblyPlanConstants::completedOrderOverlay(bool dark)
{
    return withOpacity(0x12B76A, dark ? 0.22 : 0.14);
}

QColor AssemblyPlanConstants::vyrelWeekendBackground(bool dark)
{
    return withOpacity(0xF79009, dark ? 0.22 : 0.14);
}

QColor AssemblyPlanConstants::vyrelWeekendBorder(bool dark)
{
    return withOpacity(0xF79009, dark ? 0.65 : 0.5);
}

} // namespace features::assembly_plan
