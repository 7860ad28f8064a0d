#pragma once

#include "features/features_namespace.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace features::calculator {

// cos 30° to eleven decimals, as the drawing has always used it.
inline constexpr double kTank3DCos30 = 0.86602540378;

// Where panel cells begin and end along one axis of the tank, in modules.
class Tank3DPainterOffsets {
public:
    // Whole modules from 0, a trailing half module last: 2.5 → 0, 1, 2, 2.5; 0 → 0, 0.
    static QList<double> getOffsets(double extent);
    // The roof's cuts: strips two modules wide, the odd or half rest as the last strip.
    static QList<double> getRoofAxisOffsets(double extent);
};

// The size of the last cell of a cut list (0.5 on an axis ending in a half module).
double tank3DTrailingCellSize(const QList<double> &cuts);

// The roof panels, x (b side) and y (a side) in modules: 2 × 1 modules, turned as the strip allows.
QList<QRectF> tank3DRoofPanels(double bExtent, double aExtent);

// Bolt holes along a panel edge of `length` modules: 8 per module, 4 per half module, neighbouring
// segments sharing their end hole.
int tank3DHoleCountForEdgeLength(double length);
// Where `count` holes sit along an edge, as fractions of it (both ends included).
QList<double> tank3DHolePositions(int count);

// A wall panel shorter than 12 pixels on screen is drawn plainly, without bevel or relief.
bool tank3DPanelIsSmall(double span, double scale);

// How far the "a" and "b" markers may move outwards (1 = the whole 1.15 × font size) before they
// would run into the walls on a small drawing.
double tank3DDimensionShiftFactor(double labelFontSize, double scale);

// The fit of the tank's box (plus room for the markers) into a canvas and its isometric projection.
struct Tank3DProjection {
    double scale = 2;
    double cx = 0;
    double cy = 0;

    static Tank3DProjection fit(QSizeF size, double bExtent, double aExtent, double hExtent,
                                double marginPercent);
    // Scene point in modules (x along b, y along a, z up) to canvas pixels.
    QPointF project(double x, double y, double z) const;
};

} // namespace features::calculator
