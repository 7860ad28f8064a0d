/*
 * Computes the measures of the isometric tank drawing, in modules until the projection turns them
 * into pixels. Cut lists say where panels begin and end, and the roof panels are built from two
 * such lists. The fit picks a scale and an origin for the canvas, which `project` then applies to
 * each point. No state is kept between calls, so bands painted in parallel can use these functions
 * freely.
 */
#include "features/calculator/utils/tank3d_geometry.h"

#include <algorithm>
#include <cmath>

namespace features::calculator {

namespace {

constexpr double kEpsilon = 0.01;
constexpr double kMinScale = 2;
constexpr double kMaxScale = 350;
// Room for the markers around the box: 1.1 × 1.1 modules as the double product.
constexpr double kMarkerAllowance = 1.2100000000000002;
constexpr double kSmallPanelPixels = 12;

} // namespace

QList<double> Tank3DPainterOffsets::getOffsets(double extent)
{
    QList<double> cuts{0.0};
    // An infinite extent would keep the loop below from ending.
    if (!std::isfinite(extent)) {
        cuts.append(0.0);
        return cuts;
    }
    double position = 0;
    while (position < extent) {
        const double remaining = extent - position;
        position = remaining < 1 ? extent : position + 1;
        // The end itself is left to the append after the loop, so it appears once: 2 gives 0, 1,
        // 2. That append also guarantees at least two cuts, even for an extent of 0.
        if (position < extent)
            cuts.append(position);
    }
    cuts.append(std::max(extent, 0.0));
    return cuts;
}

// For 3.5 the cuts are 0, 2, 3.5, and for 2.5 they are 0, 2, 2.5. An odd module takes the half
// into its own strip instead of leaving a narrow one. Unlike getOffsets, an extent of 0 gives a
// single cut and so no cell.
QList<double> Tank3DPainterOffsets::getRoofAxisOffsets(double extent)
{
    QList<double> cuts{0.0};
    if (!std::isfinite(extent) || extent <= 0)
        return cuts;
    const int whole = int(std::floor(extent));
    for (int i = 1; i <= whole / 2; ++i)
        cuts.append(2.0 * i);
    const double fraction = extent - whole;
    const bool hasFraction = fraction > kEpsilon;
    if (whole % 2 == 1)
        cuts.append(cuts.last() + (hasFraction ? 1.5 : 1.0));
    else if (hasFraction)
        cuts.append(cuts.last() + fraction);
    return cuts;
}

double tank3DTrailingCellSize(const QList<double> &cuts)
{
    // Without a complete cell the size falls back to one whole module.
    if (cuts.size() < 2)
        return 1;
    return cuts.last() - cuts.at(cuts.size() - 2);
}

QList<QRectF> tank3DRoofPanels(double bExtent, double aExtent)
{
    QList<QRectF> panels;
    // With b 2.5 and a 3 the strips are 2 and 0.5 wide. The first is cut at 0, 1, 2, 3 into three
    // panels, the second at 0, 2, 3 into two.
    const QList<double> xCuts = Tank3DPainterOffsets::getRoofAxisOffsets(bExtent);
    for (qsizetype i = 0; i + 1 < xCuts.size(); ++i) {
        const double x0 = xCuts.at(i);
        const double x1 = xCuts.at(i + 1);
        const double width = x1 - x0;
        // A strip two (or one and a half) modules wide takes its panels crosswise, one module deep.
        const bool crosswise = std::abs(width - 2) <= kEpsilon || std::abs(width - 1.5) <= kEpsilon;
        const QList<double> yCuts = crosswise ? Tank3DPainterOffsets::getOffsets(aExtent)
                                              : Tank3DPainterOffsets::getRoofAxisOffsets(aExtent);
        for (qsizetype j = 0; j + 1 < yCuts.size(); ++j)
            panels.append(QRectF(QPointF(x0, yCuts.at(j)), QPointF(x1, yCuts.at(j + 1))));
    }
    return panels;
}

int tank3DHoleCountForEdgeLength(double length)
{
    // Written as a negation so that NaN also gives no holes.
    if (!(length > kEpsilon))
        return 0;
    int count = 0;
    bool first = true;
    double remaining = length;
    while (remaining > kEpsilon) {
        const bool whole = remaining >= 1 - kEpsilon;
        const int holes = whole ? 8 : 4;
        // Later segments leave out the hole they share with the one before: 2.5 modules give 8 + 7
        // + 3 = 18.
        count += first ? holes : holes - 1;
        remaining -= whole ? 1.0 : 0.5;
        first = false;
    }
    return count;
}

QList<double> tank3DHolePositions(int count)
{
    if (count <= 0)
        return {};
    // A single hole sits in the middle; the spacing below would divide by zero.
    if (count == 1)
        return {0.5};
    QList<double> positions;
    positions.reserve(count);
    for (int j = 0; j < count; ++j)
        positions.append(double(j) / (count - 1));
    return positions;
}

bool tank3DPanelIsSmall(double span, double scale)
{
    return span * scale < kSmallPanelPixels;
}

double tank3DDimensionShiftFactor(double labelFontSize, double scale)
{
    const double needed = 2.3 * labelFontSize;
    const double room = scale * 0.9526279441580001 * 0.32;
    // At font size 12 the need is 27.6: scale 100 offers about 30.5 and keeps the full shift,
    // scale 50 about 15.2 and cuts it to 0.55.
    if (needed > room && needed > 0)
        return room / needed;
    return 1;
}

Tank3DProjection Tank3DProjection::fit(QSizeF size, double bExtent, double aExtent, double hExtent,
                                       double marginPercent)
{
    const double k = kTank3DCos30;
    const double w = size.width();
    const double h = size.height();
    const double extent = bExtent + aExtent + kMarkerAllowance;
    // The divisors are the box's projected width and height at scale 1, and the smaller scale wins
    // so that both fit. `marginPercent` is a fraction: 0.1 leaves a tenth of the canvas free.
    const double sx = (w - w * marginPercent) / (extent * k);
    const double sy = (h - marginPercent * h) / (extent * 0.5 + hExtent);
    double scale = std::min(sx, sy);
    // NaN (an empty canvas) falls to the smallest scale instead of spreading.
    scale = std::isnan(scale) ? kMinScale : std::clamp(scale, kMinScale, kMaxScale);

    Tank3DProjection projection;
    projection.scale = scale;
    // The origin is the box's corner at 0, 0, 0, not its middle. The box reaches b to the left of
    // it and a to the right, so it is moved by half the difference; the next line does the same
    // for the height.
    projection.cx = w / 2 - (aExtent - bExtent) / 2 * k * scale;
    projection.cy = (h + hExtent * scale - (bExtent + aExtent) * 0.5 * scale) / 2;
    return projection;
}

QPointF Tank3DProjection::project(double x, double y, double z) const
{
    // x runs down to the left, y down to the right, and z is subtracted because canvas y grows
    // downwards. At scale 100 the point (1, 0, 0) lies 86.6 pixels left of the origin and 50 below
    // it.
    return QPointF(cx + (y - x) * kTank3DCos30 * scale, cy + (y + x) * 0.5 * scale - z * scale);
}

} // namespace features::calculator
