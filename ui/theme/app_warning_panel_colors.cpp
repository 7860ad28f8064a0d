/*
 * Gives the notice panel's ground and outline as opaque literals, one pair for each theme.
 */
#include "ui/theme/app_warning_panel_colors.h"
#include "ui/ui_namespace.h"

namespace ui {

QColor AppWarningPanelColors::background(bool dark)
{
    return QColor::fromRgb(dark ? 0x3A2A14 : 0xFFF4E5);
}

QColor AppWarningPanelColors::border(bool dark)
{
    return QColor::fromRgb(dark ? 0x8A5A1C : 0xE6B566);
}

} // namespace ui
