#pragma once

#include "ui/ui_namespace.h"

#include <QColor>

#include <array>

namespace ui {

// Every colour of the isometric tank drawing, for its three looks: on screen light, on screen
// dark, and the print look of the documents (export wins over dark). The drawing code takes the
// look's flags as inputs and reads its colours only from here.
struct TankDrawingPalette {
    QColor edge;
    qreal edgeWidth = 1.5;
    // The light and the dark the panels are modelled with: their highlight and shadow strokes,
    // and the overlays of their shades.
    QColor highlight = Qt::white;
    QColor shadow = Qt::black;
    // Opacities of the highlight and the shadow strokes.
    qreal highlightOpacity = 0;
    qreal shadowOpacity = 0;
    QColor rightWallFill;
    QColor leftWallFill;
    QColor roofFill;
    // The quieter outline of small panels and the roof, also the colour of the bolt holes.
    QColor softEdge;
    // Roof panels: a gradient on screen (four stops at 0, 0.4, 0.7, 1); flat in print.
    bool flatRoofPanels = false;
    std::array<QColor, 4> roofPanelGradient;
    // Medallions: a gradient on screen, flat in print.
    bool flatMedallion = false;
    // Overlays that derive a panel's shades from its fill: the shadow for deep and dark, the
    // highlight for bright and light.
    qreal deepShadeOpacity = 0;
    qreal brightShadeOpacity = 0;
    qreal lightShadeOpacity = 0;
    qreal darkShadeOpacity = 0;
    // The dimension markers.
    QColor markerLine;
    qreal markerLineWidth = 1;
    QColor markerText;
    QColor markerBoxFill;
    QColor markerBoxOutline;

    static TankDrawingPalette of(bool isExport, bool isDark);
};

} // namespace ui
