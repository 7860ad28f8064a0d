/*
 * Fills one palette value for the requested look. The print look is handled first and returns
 * early, so the dark flag has no effect on it. The two screen looks share the shade opacities and
 * marker line width set between the checks, then differ in their colours and in highlight and
 * shadow strength. Fields not assigned here keep the struct's defaults, such as the white
 * highlight and the black shadow.
 */
#include "ui/theme/tank_drawing_palette.h"
#include "ui/ui_namespace.h"

namespace ui {

namespace {

// fromRgb ignores any alpha in value and yields an opaque colour, so the opacity is applied
// afterwards.
QColor rgb(QRgb value, qreal opacity = 1.0)
{
    QColor color = QColor::fromRgb(value);
    color.setAlphaF(opacity);
    return color;
}

} // namespace

TankDrawingPalette TankDrawingPalette::of(bool isExport, bool isDark)
{
    TankDrawingPalette p;
    p.edgeWidth = 1.5;
    if (isExport) {
        p.edge = rgb(0x475569);
        p.highlightOpacity = 0.42;
        p.shadowOpacity = 0.2;
        // Print: roof lightest, right wall middle, left wall darkest, so the shape reads on paper.
        p.rightWallFill = rgb(0xD0D7DF);
        p.leftWallFill = rgb(0xB4BDC7);
        p.roofFill = rgb(0xE8EDF2);
        p.softEdge = rgb(0x64748B);
        // The gradient stops stay unset in this look and are invalid colours, so this flag must be
        // checked before reading them.
        p.flatRoofPanels = true;
        p.flatMedallion = true;
        p.deepShadeOpacity = 0.34;
        p.brightShadeOpacity = 0.5;
        p.lightShadeOpacity = 0.28;
        p.darkShadeOpacity = 0.2;
        p.markerLine = rgb(0x64748B);
        p.markerLineWidth = 1.4;
        p.markerText = rgb(0x0284C7);
        p.markerBoxFill = rgb(0xFFFFFF);
        p.markerBoxOutline = rgb(0x94A3B8);
        return p;
    }
    p.deepShadeOpacity = 0.32;
    p.brightShadeOpacity = 0.5;
    p.lightShadeOpacity = 0.25;
    p.darkShadeOpacity = 0.18;
    p.markerLineWidth = 1.0;
    if (isDark) {
        p.edge = rgb(0x64748B);
        p.highlightOpacity = 0.22;
        p.shadowOpacity = 0.25;
        p.rightWallFill = rgb(0x334155);
        p.leftWallFill = rgb(0x334155);
        p.roofFill = rgb(0x334155);
        p.softEdge = rgb(0x8A9098);
        // The first and last stops are equal: the panel is darkest at the second stop and returns
        // to its starting colour.
        p.roofPanelGradient = {rgb(0x3A4758), rgb(0x2B3544), rgb(0x333F50), rgb(0x3A4758)};
        p.markerLine = rgb(0x475569);
        p.markerText = rgb(0x38BDF8);
        p.markerBoxFill = rgb(0x0F172A, 0.85);
        p.markerBoxOutline = rgb(0x334155);
    } else {
        p.edge = rgb(0x475569);
        p.highlightOpacity = 0.35;
        p.shadowOpacity = 0.15;
        p.rightWallFill = rgb(0xE2E8F0);
        p.leftWallFill = rgb(0xE2E8F0);
        p.roofFill = rgb(0xD2DCE6);
        p.softEdge = rgb(0xB4B8BE);
        p.roofPanelGradient = {rgb(0xE5ECF4), rgb(0xD2DCE6), rgb(0xDFE6EF), rgb(0xE5ECF4)};
        p.markerLine = rgb(0x94A3B8);
        p.markerText = rgb(0x0284C7);
        p.markerBoxFill = rgb(0xFFFFFF, 0.85);
        p.markerBoxOutline = rgb(0xCBD5E1);
    }
    return p;
}

} // namespace ui
