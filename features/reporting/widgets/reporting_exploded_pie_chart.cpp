/*
 * Draws slices as a pie with pushed-out sectors. Widget repaints and direct paintChart calls take
 * the same path: the slice values and the size go through ReportingChartGeometry::pieLayout, and
 * each returned sector becomes one filled path. setSlices asks for a repaint only when the list
 * differs.
 */
#include "features/reporting/widgets/reporting_exploded_pie_chart.h"

#include "features/features_namespace.h"
#include "features/reporting/utils/reporting_chart_geometry.h"

#include <QPainter>
#include <QPainterPath>

namespace features::reporting {

ReportingExplodedPieChart::ReportingExplodedPieChart(QList<ReportingPieSlice> slices, double explodeFactor,
                                                     QWidget *parent)
    : QWidget(parent)
    , slices_(std::move(slices))
    , explodeFactor_(explodeFactor)
{
}

void ReportingExplodedPieChart::setSlices(QList<ReportingPieSlice> slices)
{
    if (slices == slices_)
        return;
    slices_ = std::move(slices);
    update();
}

void ReportingExplodedPieChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintChart(painter, QSizeF(size()));
}

void ReportingExplodedPieChart::paintChart(QPainter &painter, const QSizeF &size) const
{
    QList<double> values;
    for (const ReportingPieSlice &slice : slices_)
        values << slice.value;
    const ReportingChartGeometry::PieLayout layout = ReportingChartGeometry::pieLayout(values, size, explodeFactor_);
    if (layout.sectors.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (const ReportingChartGeometry::PieSector &sector : layout.sectors) {
        const QPointF centre = layout.centre + sector.offset;
        const QRectF box(centre.x() - layout.radius, centre.y() - layout.radius, 2 * layout.radius, 2 * layout.radius);
        QPainterPath path;
        if (sector.sweepDegrees >= 360) {
            path.addEllipse(box);
        } else {
            // The geometry turns clockwise on screen; Qt's arcs turn counter-clockwise.
            path.moveTo(centre);
            // arcTo joins the centre to the arc's start by itself. A start of 90 with a sweep of
            // 45 becomes -90 and -45: from the bottom of the box, clockwise.
            path.arcTo(box, -sector.startDegrees, -sector.sweepDegrees);
            path.closeSubpath();
        }
        // Sectors can be fewer than slices, so the colour is found by sliceIndex, not by the
        // sector's position.
        painter.setBrush(slices_.at(sector.sliceIndex).color);
        painter.drawPath(path);
    }
    painter.restore();
}

} // namespace features::reporting
