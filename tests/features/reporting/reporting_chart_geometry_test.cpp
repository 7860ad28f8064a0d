#include "features/reporting/utils/reporting_chart_geometry.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace features::reporting;
namespace geometry = features::reporting::ReportingChartGeometry;

TEST(ReportingChartGeometry, TheValueRangeAlwaysHoldsZeroWithHeadroom)
{
    const struct {
        QList<QList<double>> series;
        double bottom, top;
    } cases[] = {
        {{{0, 0, 0}}, -0.08, 1.08},
        {{}, -0.08, 1.08},
        {{{0, 5, 10}}, -0.8, 10.8},
        {{{5, 10}}, -0.8, 10.8},
        // A loss reaches below zero.
        {{{100, 120}, {-20, 0}}, -20 - 140 * 0.08, 120 + 140 * 0.08},
        {{{-10, -5}}, -10.8, 0.8},
        // A flat series away from zero is not flat once zero is in.
        {{{3, 3}}, -0.24, 3.24},
        {{{0.0004}}, -0.08, 1.08},
    };
    for (const auto &c : cases) {
        const geometry::ValueRange range = geometry::valueRange(c.series);
        EXPECT_NEAR(range.bottom, c.bottom, 1e-9) << c.series.value(0).value(0);
        EXPECT_NEAR(range.top, c.top, 1e-9) << c.series.value(0).value(0);
    }
}

TEST(ReportingChartGeometry, GridLabelsOfZeroFiveTen)
{
    const geometry::ValueRange range = geometry::valueRange({{0, 5, 10}});
    QStringList labels;
    for (double v : geometry::gridValues(range))
        labels << geometry::compactNumber(v);
    EXPECT_EQ(labels, QStringList({"-0.8", "3.1", "6.9"}));

    QStringList zeros;
    for (double v : geometry::gridValues(geometry::valueRange({{0, 0}})))
        zeros << geometry::compactNumber(v);
    EXPECT_EQ(zeros, QStringList({"-0.1", "0.3", "0.7"}));
}

TEST(ReportingChartGeometry, CompactNumbers)
{
    const struct {
        double value;
        const char *text;
    } cases[] = {
        {0.8, "0.8"},         {15, "15"},         {2500, "2.5K"},      {12000, "12K"},     {1200000, "1.2M"},
        {-0.8, "-0.8"},       {-2500, "-2.5K"},   {999, "999"},        {1000, "1.0K"},     {9999, "10.0K"},
        {10000, "10K"},       {999999, "1000K"},  {1000000, "1.0M"},   {0, "0.0"},         {9.94, "9.9"},
        {-12500000, "-12.5M"}, {250000, "250K"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(geometry::compactNumber(c.value), QString::fromUtf8(c.text)) << c.value;
}

TEST(ReportingChartGeometry, PlotAreaPositionsAndPoints)
{
    EXPECT_EQ(geometry::plotArea(QSizeF(334, 236)), QRectF(34, 8, 300, 200));
    EXPECT_EQ(geometry::plotArea(QSizeF(34, 236)), std::nullopt);
    EXPECT_EQ(geometry::plotArea(QSizeF(300, 36)), std::nullopt);
    EXPECT_TRUE(geometry::plotArea(QSizeF(35, 37)).has_value());

    const QRectF plot(34, 8, 300, 200);
    EXPECT_EQ(geometry::xOf(0, 1, plot), 184);
    EXPECT_EQ(geometry::xOf(0, 6, plot), 34);
    EXPECT_EQ(geometry::xOf(5, 6, plot), 334);
    EXPECT_EQ(geometry::xOf(2, 5, plot), 184);

    // All zero: the line lies on the zero level, 0.08 / 1.16 of the height above the bottom.
    const geometry::ValueRange flat = geometry::valueRange({{0, 0, 0}});
    EXPECT_NEAR(geometry::yOf(0, flat, plot), 208 - 0.08 / 1.16 * 200, 1e-9);
    const geometry::ValueRange range = geometry::valueRange({{0, 5, 10}});
    EXPECT_NEAR(geometry::yOf(range.top, range, plot), 8, 1e-9);
    EXPECT_NEAR(geometry::yOf(range.bottom, range, plot), 208, 1e-9);

    // Six labels and four values give four points; more values than labels are cut.
    EXPECT_EQ(geometry::seriesPoints({1, 2, 3, 4}, 6, range, plot).size(), 4);
    const QList<QPointF> cut = geometry::seriesPoints({1, 2, 3, 4, 5, 6, 7, 8}, 6, range, plot);
    ASSERT_EQ(cut.size(), 6);
    EXPECT_EQ(cut.last().x(), 334);
    EXPECT_TRUE(geometry::seriesPoints({}, 6, range, plot).isEmpty());
}

TEST(ReportingChartGeometry, TheSmoothedLinePassesEveryPointWithCatmullRomControls)
{
    const QList<QPointF> points{{0, 0}, {6, 6}, {12, 0}, {18, 12}};
    const QList<geometry::CurveSegment> segments = geometry::curveSegments(points);
    ASSERT_EQ(segments.size(), 3);
    // The first segment repeats P[0] before it: c1 = P0 + (P1 − P0) / 6.
    EXPECT_EQ(segments.at(0).control1, QPointF(1, 1));
    EXPECT_EQ(segments.at(0).control2, QPointF(6 - 12 / 6.0, 6 - 0 / 6.0));
    EXPECT_EQ(segments.at(0).end, QPointF(6, 6));
    EXPECT_EQ(segments.at(1).control1, QPointF(6 + 12 / 6.0, 6 + 0 / 6.0));
    EXPECT_EQ(segments.at(1).control2, QPointF(12 - 12 / 6.0, 0 - 6 / 6.0));
    // The last repeats P[n−1] after it: c2 = P3 − (P3 − P2) / 6.
    EXPECT_EQ(segments.at(2).control2, QPointF(18 - 1, 12 - 2));
    EXPECT_EQ(segments.at(2).end, QPointF(18, 12));

    const QPainterPath curve = geometry::smoothedPath(points);
    EXPECT_EQ(curve.elementCount(), 1 + 3 * 3);
    EXPECT_EQ(curve.currentPosition(), QPointF(18, 12));
    // Two points are joined straight; one point is only a start.
    const QPainterPath straight = geometry::smoothedPath({{0, 0}, {10, 5}});
    EXPECT_EQ(straight.elementCount(), 2);
    EXPECT_TRUE(straight.elementAt(1).isLineTo());
    EXPECT_TRUE(geometry::curveSegments({{0, 0}, {10, 5}}).isEmpty());
    EXPECT_EQ(geometry::smoothedPath({{3, 4}}).elementCount(), 1);
}

TEST(ReportingChartGeometry, PieSectorsStartAtTheTopAndTurnClockwise)
{
    // 1 : 3 in a 200 × 100 area: radius 0.78 × 50, the sectors pushed out by 3 % of it.
    const geometry::PieLayout layout = geometry::pieLayout({1, 0, 3, -2}, QSizeF(200, 100), 0.03);
    EXPECT_EQ(layout.centre, QPointF(100, 50));
    EXPECT_DOUBLE_EQ(layout.radius, 39);
    ASSERT_EQ(layout.sectors.size(), 2);
    const geometry::PieSector &first = layout.sectors.at(0);
    EXPECT_EQ(first.sliceIndex, 0);
    EXPECT_DOUBLE_EQ(first.startDegrees, -90);
    EXPECT_DOUBLE_EQ(first.sweepDegrees, 90);
    // Its middle is at −45°: up and to the right.
    EXPECT_NEAR(first.offset.x(), 1.17 * std::cos(M_PI / 4), 1e-9);
    EXPECT_NEAR(first.offset.y(), -1.17 * std::sin(M_PI / 4), 1e-9);
    const geometry::PieSector &second = layout.sectors.at(1);
    EXPECT_EQ(second.sliceIndex, 2);
    EXPECT_DOUBLE_EQ(second.startDegrees, 0);
    EXPECT_DOUBLE_EQ(second.sweepDegrees, 270);
    // Its middle is at 135°: down and to the left.
    EXPECT_NEAR(second.offset.x(), -1.17 * std::cos(M_PI / 4), 1e-9);
    EXPECT_NEAR(second.offset.y(), 1.17 * std::sin(M_PI / 4), 1e-9);

    // 0 and 4: one full disc for the second slice; nothing positive: nothing at all.
    const geometry::PieLayout single = geometry::pieLayout({0, 4}, QSizeF(128, 128), 0.03);
    ASSERT_EQ(single.sectors.size(), 1);
    EXPECT_EQ(single.sectors.at(0).sliceIndex, 1);
    EXPECT_DOUBLE_EQ(single.sectors.at(0).sweepDegrees, 360);
    EXPECT_TRUE(geometry::pieLayout({0, 0}, QSizeF(128, 128), 0.03).sectors.isEmpty());
    EXPECT_TRUE(geometry::pieLayout({}, QSizeF(128, 128), 0.03).sectors.isEmpty());
}
