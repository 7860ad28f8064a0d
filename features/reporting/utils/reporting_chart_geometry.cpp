/*
 * Computes the layout of the line and pie charts from plain numbers, without drawing. For a line
 * chart the plot area and the value range come first, since the point and axis functions map
 * values into them; the resulting points then feed the smoothed path. The pie layout stands apart
 * and needs only the values, the area and the explode factor.
 */
#include "features/reporting/utils/reporting_chart_geometry.h"

#include "features/features_namespace.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

namespace features::reporting::ReportingChartGeometry {

std::optional<QRectF> plotArea(const QSizeF &size)
{
    const qreal width = size.width() - kPlotLeft;
    const qreal height = size.height() - kPlotTop - kPlotBottomInset;
    // Written as negated comparisons so that a NaN size is refused too. A chart of 300 by 200
    // leaves 266 by 164.
    if (!(width > 0) || !(height > 0))
        return std::nullopt;
    return QRectF(kPlotLeft, kPlotTop, width, height);
}

ValueRange valueRange(const QList<QList<double>> &series)
{
    double min = 0;
    double max = 0;
    for (const QList<double> &values : series) {
        for (double v : values) {
            // A NaN or infinite value would spoil the scale for every other point, so it has no
            // say in the range.
            if (!std::isfinite(v))
                continue;
            min = std::min(min, v);
            max = std::max(max, v);
        }
    }
    // A flat range would make yOf divide by zero; all zeros become 0 to 1 before the headroom.
    if (max - min < 0.001)
        max = min + 1;
    // Values from 0 to 100 give a range of −8 to 108.
    const double headroom = (max - min) * kHeadroom;
    return ValueRange{min - headroom, max + headroom};
}

qreal yOf(double value, const ValueRange &range, const QRectF &plot)
{
    // Screen y grows downwards, so the value's share of the range is taken off the bottom edge.
    return plot.bottom() - (value - range.bottom) / (range.top - range.bottom) * plot.height();
}

qreal xOf(int index, int count, const QRectF &plot)
{
    // Also keeps the division below from having a zero divisor.
    if (count <= 1)
        return plot.center().x();
    return plot.left() + qreal(index) / qreal(count - 1) * plot.width();
}

QList<double> gridValues(const ValueRange &range)
{
    QList<double> values;
    for (int i = 0; i < 3; ++i)
        values << range.bottom + i / 3.0 * (range.top - range.bottom);
    return values;
}

QString compactNumber(double value)
{
    // The size picks the unit while the signed value is printed: −2500 gives -2.5K and 12345 gives
    // 12K.
    const double a = std::abs(value);
    if (a >= 1000000)
        return QString::number(value / 1000000, 'f', 1) + QLatin1Char('M');
    if (a >= 1000)
        return QString::number(value / 1000, 'f', a < 10000 ? 1 : 0) + QLatin1Char('K');
    return QString::number(value, 'f', a < 10 ? 1 : 0);
}

QList<QPointF> seriesPoints(const QList<double> &values, int labelCount, const ValueRange &range, const QRectF &plot)
{
    QList<QPointF> points;
    const int n = std::min(int(values.size()), labelCount);
    // Placed by the number of labels, not of values, so a short series ends early under its own
    // labels instead of stretching across the plot.
    for (int i = 0; i < n; ++i)
        points << QPointF(xOf(i, labelCount, plot), yOf(values.at(i), range, plot));
    return points;
}

QList<CurveSegment> curveSegments(const QList<QPointF> &points)
{
    QList<CurveSegment> segments;
    const qsizetype n = points.size();
    if (n < 3)
        return segments;
    // Clamping the index repeats the end points, which gives the first and last segments the
    // neighbours they lack.
    const auto at = [&](qsizetype i) { return points.at(std::clamp<qsizetype>(i, 0, n - 1)); };
    for (qsizetype i = 0; i + 1 < n; ++i) {
        // For (0,0), (60,30), (120,0) the first segment gets the controls (10,5) and (40,30).
        const QPointF c1 = at(i) + (at(i + 1) - at(i - 1)) / 6.0;
        const QPointF c2 = at(i + 1) - (at(i + 2) - at(i)) / 6.0;
        segments << CurveSegment{c1, c2, at(i + 1)};
    }
    return segments;
}

QPainterPath smoothedPath(const QList<QPointF> &points)
{
    QPainterPath path;
    if (points.isEmpty())
        return path;
    path.moveTo(points.first());
    // Two points yield no curve segments, so the line is drawn here; a single point leaves just
    // the starting move.
    if (points.size() == 2) {
        path.lineTo(points.at(1));
        return path;
    }
    for (const CurveSegment &s : curveSegments(points))
        path.cubicTo(s.control1, s.control2, s.end);
    return path;
}

PieLayout pieLayout(const QList<double> &values, const QSizeF &area, double explodeFactor)
{
    PieLayout layout;
    layout.centre = QPointF(area.width() / 2, area.height() / 2);
    layout.radius = kPieRadiusFactor * std::min(area.width(), area.height()) / 2;
    double total = 0;
    // Only positive values enter the total, the same ones that get a sector below, so the sweeps
    // add up to a full turn.
    for (double v : values) {
        if (v > 0)
            total += v;
    }
    if (!(total > 0))
        return layout;
    const qreal offset = explodeFactor * layout.radius;
    double start = -90;
    for (int i = 0; i < values.size(); ++i) {
        const double v = values.at(i);
        if (!(v > 0))
            continue;
        // Values 1 and 3 give sweeps of 90 and 270 degrees: the first sector runs from −90 to 0
        // and moves out along −45, to the upper right.
        const double sweep = v / total * 360.0;
        const double middle = qDegreesToRadians(start + sweep / 2);
        // Keeps the position in the input, as skipped values make the sector's own position differ
        // from it.
        layout.sectors << PieSector{i, start, sweep, QPointF(std::cos(middle) * offset, std::sin(middle) * offset)};
        start += sweep;
    }
    return layout;
}

} // namespace features::reporting::ReportingChartGeometry
