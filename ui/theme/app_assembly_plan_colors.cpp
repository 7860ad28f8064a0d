/*
 * Builds each colour from fixed RGB values, using the dark flag to pick an opacity or another hue;
 * the active theme is not consulted.
 */
#include "ui/theme/app_assembly_plan_colors.h"

namespace ui {

namespace {

QColor assemblyPlanTint(QRgb rgb, float opacity)
{
    // fromRgb ignores alpha bits and gives an opaque colour, so the opacity has to be set after
    // it.
    QColor colour = QColor::fromRgb(rgb);
    colour.setAlphaF(opacity);
    return colour;
}

} // namespace

QColor AppAssemblyPlanColors::completedOrderOverlay(bool dark)
{
    return assemblyPlanTint(0x12B76A, dark ? 0.22f : 0.14f);
}

QColor AppAssemblyPlanColors::vyrelWeekendBackground(bool dark)
{
    return assemblyPlanTint(0xF79009, dark ? 0.22f : 0.14f);
}

QColor AppAssemblyPlanColors::vyrelWeekendBorder(bool dark)
{
    return assemblyPlanTint(0xF79009, dark ? 0.65f : 0.5f);
}

QColor AppAssemblyPlanColors::weekendAccent(bool dark)
{
    return QColor::fromRgb(dark ? 0xFDB022 : 0xB54708);
}

QColor AppAssemblyPlanColors::completedBadge()
{
    return QColor::fromRgb(0x12B76A);
}

QColor AppAssemblyPlanColors::completedBadgeText()
{
    return QColor::fromRgb(0xFFFFFF);
}

} // namespace ui
