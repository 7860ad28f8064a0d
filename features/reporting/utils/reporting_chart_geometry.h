#pragma once

#include "features/features_namespace.h"

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

namespace features::reporting {

// Where the reporting charts put things, as plain functions of their data and size, so the
// pictures can be checked by number and the painters only draw what these say.
namespace ReportingChartGeometry {

// The line chart's insets: the value labels take the left 34 px, the axis labels the bottom 28.
inline constexpr qreal kPlotLeft = 34;
inline constexpr qreal kPlotTop = 8;
inline constexpr qreal kPlotBottomInset = 28;
inline constexpr qreal kHeadroom = 0.08;

struct ValueRange {
    double bottom = 0;
    double top = 1;
    bool operator==(const ValueRange &) const = default;
};

// The plot area of a chart of `size`; none when no width or height is left for it.
std::optional<QRectF> plotArea(const QSizeF &size);

// Zero always lies inside: the range takes in 0 and every value, gets a unit span when flat, and
// 8 % headroom above and below.
ValueRange valueRange(const QList<QList<double>> &series);

qreal yOf(double value, const ValueRange &range, const QRectF &plot);
// Label `index` of `count`: the centre with one label, else spread from the left edge to the right.
qreal xOf(int index, int count, const QRectF &plot);

// The values of the three lower grid lines (at 0, 1/3 and 2/3 of the height).
QList<double> gridValues(const ValueRange &range);

// Axis numbers: 1.2M, 2.5K, 12K, 0.8, 15, with "." whatever the language.
QString compactNumber(double value);

// The points of one series: as many as there are both values and labels.
QList<QPointF> seriesPoints(const QList<double> &values, int labelCount, const ValueRange &range, const QRectF &plot);

// One cubic segment of the smoothed line.
struct CurveSegment {
    QPointF control1;
    QPointF control2;
    QPointF end;
    bool operator==(const CurveSegment &) const = default;
};

// A Catmull–Rom curve through every point: from P[i] to P[i+1] with the controls
// P[i] + (P[i+1] − P[i−1]) / 6 and P[i+1] − (P[i+2] − P[i]) / 6, the ends repeated.
// Two points give none: they are joined by a straight line.
QList<CurveSegment> curveSegments(const QList<QPointF> &points);
QPainterPath smoothedPath(const QList<QPointF> &points);

inline constexpr qreal kPieRadiusFactor = 0.78;

// One sector of the exploded pie. Angles are in degrees, clockwise on screen from the right
// (−90 is the top); `offset` moves the sector's centre outward along its middle angle.
struct PieSector {
    int sliceIndex = 0;
    double startDegrees = 0;
    double sweepDegrees = 0;
    QPointF offset;
    bool operator==(const PieSector &) const = default;
};

struct PieLayout {
    QPointF centre;
    qreal radius = 0;
    QList<PieSector> sectors;
};

// The sectors of the positive values in order, starting at the top and going clockwise; values
// at or below zero take no room. Empty when nothing is positive.
PieLayout pieLayout(const QList<double> &values, const QSizeF &area, double explodeFactor);

} // namespace ReportingChartGeometry

} // namespace features::reporting
