/*
 * Paints line series over a shared grid. Both the widget's repaint and direct callers go through
 * paintChart, which gets the plot area, the value range, the x positions and the curves from
 * ReportingChartGeometry and does only the drawing itself. Grid and labels come first, then the
 * series in list order, so a later series covers an earlier one. setData replaces labels and
 * series together and repaints only if either changed.
 */
#include "features/reporting/widgets/reporting_line_chart.h"

#include "features/features_namespace.h"
#include "features/reporting/utils/reporting_chart_geometry.h"
#include "ui/theme/app_fonts.h"
#include "ui/theme/app_reporting_colors.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace features::reporting {

namespace geometry = ReportingChartGeometry;

namespace {

constexpr qreal kValueBoxWidth = 30;
constexpr qreal kLabelBoxWidth = 32;
constexpr qreal kTextGap = 6;
constexpr qreal kLineWidth = 3;
constexpr qreal kDotRadius = 3;
constexpr qreal kFillOpacity = 0.22;
constexpr qreal kGridOpacity = 0.5;

// A text in a box of the given width, cut with "…" when it does not fit.
void drawBoxedText(QPainter &painter, const QRectF &box, Qt::Alignment alignment, const QString &text)
{
    const QFontMetricsF metrics(painter.font());
    painter.drawText(box, int(alignment) | Qt::TextSingleLine, metrics.elidedText(text, Qt::ElideRight, box.width()));
}

} // namespace

ReportingLineChart::ReportingLineChart(QStringList axisLabels, QList<ReportingLineSeries> series, QWidget *parent)
    : QWidget(parent)
    , labels_(std::move(axisLabels))
    , series_(std::move(series))
{
    // The width stretches with the layout; the fixed height is the 220 of sizeHint.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ReportingLineChart::setData(QStringList axisLabels, QList<ReportingLineSeries> series)
{
    if (axisLabels == labels_ && series == series_)
        return;
    labels_ = std::move(axisLabels);
    series_ = std::move(series);
    update();
}

QSize ReportingLineChart::sizeHint() const
{
    return QSize(320, 220);
}

void ReportingLineChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintChart(painter, QSizeF(size()));
}

void ReportingLineChart::paintChart(QPainter &painter, const QSizeF &size) const
{
    if (labels_.isEmpty() || series_.isEmpty())
        return;
    // No plot area for this size means nothing is drawn, not even the grid.
    const std::optional<QRectF> area = geometry::plotArea(size);
    if (!area)
        return;
    const QRectF plot = *area;
    QList<QList<double>> values;
    for (const ReportingLineSeries &s : series_)
        values << s.values;
    // One range is taken over the values of all series, so their lines share a scale and can be
    // compared.
    const geometry::ValueRange range = geometry::valueRange(values);

    // The painter may belong to a caller, so its font, pen, brush and render hints are put back at
    // the end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(AppFonts::atPixels(10));

    // The grid, and the values of its three lower lines.
    QColor grid = AppReportingColors::chartGrid();
    // Scales the theme colour's own alpha instead of replacing it: 0.8 becomes 0.4.
    grid.setAlphaF(grid.alphaF() * kGridOpacity);
    const QList<double> gridValues = geometry::gridValues(range);
    const qreal textHeight = QFontMetricsF(painter.font()).height();
    for (int i = 0; i < 4; ++i) {
        // Lines run from the bottom up: in a plot 150 high they lie 0, 50, 100 and 150 above its
        // bottom. Dividing by 3.0 matters, as integer division would put the first three at the
        // same height.
        const qreal y = plot.bottom() - i / 3.0 * plot.height();
        painter.setPen(QPen(grid, 1));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        if (i < 3) {
            painter.setPen(AppReportingColors::chartSecondaryText());
            // The box ends 6 above its grid line, so the number stands on the line. With y at 150
            // and text 12 high it spans 132 to 144.
            const QRectF box(0, y - kTextGap - textHeight, kValueBoxWidth, textHeight);
            drawBoxedText(painter, box, Qt::AlignRight | Qt::AlignBottom, geometry::compactNumber(gridValues.at(i)));
        }
    }

    // The axis labels under their points.
    painter.setPen(AppReportingColors::chartSecondaryText());
    // The number of labels, not of values, sets the horizontal spacing. The same count goes to xOf
    // and seriesPoints, which keeps labels and dots on one scale.
    const int count = int(labels_.size());
    for (int i = 0; i < count; ++i) {
        const QString &label = labels_.at(i);
        // A skipped label still uses up its index, so the labels after it stay under their own
        // points.
        if (label.isEmpty() || label == QStringLiteral("-"))
            continue;
        const qreal x = geometry::xOf(i, count, plot);
        QRectF box(x - kLabelBoxWidth / 2, plot.bottom() + kTextGap, kLabelBoxWidth, textHeight);
        // The last label sits on the chart's right edge: its box is kept inside the chart so the
        // label is not cut off there.
        if (box.right() > size.width())
            box.moveRight(size.width());
        drawBoxedText(painter, box, Qt::AlignHCenter | Qt::AlignTop, label);
    }

    for (const ReportingLineSeries &s : series_) {
        const QList<QPointF> points = geometry::seriesPoints(s.values, count, range, plot);
        if (points.isEmpty())
            continue;
        const QPainterPath path = geometry::smoothedPath(points);
        if (s.filled) {
            // The fill closes a copy down to the plot's bottom edge. The original path stays open,
            // so the stroke below does not outline the filled area.
            QPainterPath area = path;
            area.lineTo(points.last().x(), plot.bottom());
            area.lineTo(points.first().x(), plot.bottom());
            area.closeSubpath();
            QColor fill = s.color;
            fill.setAlphaF(kFillOpacity);
            painter.fillPath(area, fill);
        }
        QPen pen(s.color, kLineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.strokePath(path, pen);
        // strokePath was given its pen directly, but the dots use the painter's state. Without a
        // pen each dot is exactly 6 across, twice the line width.
        painter.setPen(Qt::NoPen);
        painter.setBrush(s.color);
        for (const QPointF &p : points)
            painter.drawEllipse(p, kDotRadius, kDotRadius);
        painter.setBrush(Qt::NoBrush);
    }
    painter.restore();
}

} // namespace features::reporting
