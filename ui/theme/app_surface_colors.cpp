/*
 * Holds one opaque page colour per theme and wraps it as a flat box without border, rounding or
 * shadow.
 */
#include "ui/theme/app_surface_colors.h"
#include "ui/ui_namespace.h"

namespace ui {

QColor AppSurfaceColors::pageColor(bool dark)
{
    return QColor::fromRgba(dark ? 0xFF121218 : 0xFFF0F2F5);
}

BoxDecoration AppSurfaceColors::pageDecoration(bool dark)
{
    BoxDecoration d;
    d.color = pageColor(dark);
    return d;
}

} // namespace ui
