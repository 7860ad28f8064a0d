/*
 * Shows the four cost parts as a pie and keeps it square and centred while the width changes. The
 * constructor makes the pie only when some part is above zero; otherwise the widget folds to no
 * height and later resizes do nothing. With a pie, each resize works out the side from the width
 * and text scale, then sets the widget's own height and the pie's place.
 */
#include "features/reporting/widgets/reporting_cost_donut_chart.h"

#include "features/features_namespace.h"
#include "features/reporting/widgets/reporting_exploded_pie_chart.h"
#include "ui/theme/app_reporting_colors.h"

#include <QApplication>
#include <QFontInfo>

#include <algorithm>
#include <cmath>

namespace features::reporting {

bool ReportingCostDonutChart::hasParts(const ReportingCostBreakdown &b)
{
    // One part above zero is enough; the parts are not added up.
    return b.materialCostTry > 0 || b.productionLaborCostTry > 0 || b.assemblyLaborCostTry > 0 || b.shippingCostTry > 0;
}

qreal ReportingCostDonutChart::sideFor(qreal textScale, qreal availableWidth)
{
    // Text smaller than normal does not enlarge the pie, and text beyond 1.35 shrinks it no
    // further.
    const qreal scale = std::clamp(textScale, 1.0, 1.35);
    // At scale 1.2 and a width of 300 the limits are 140 and 174, so the side is 140; at scale 1
    // and a width of 250 it is 145.
    const qreal side = std::min({kMaxSide / scale, 0.58 * availableWidth, kMaxSide});
    // The lower bound wins over both limits: a width of 200 would give 116 and is raised to 128.
    return std::clamp(side, kMinSide, kMaxSide);
}

ReportingCostDonutChart::ReportingCostDonutChart(const ReportingCostBreakdown &b, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("reportingCostDonut"));
    if (!hasParts(b)) {
        setFixedHeight(0);
        return;
    }
    pie_ = new ReportingExplodedPieChart({{b.materialCostTry, AppReportingColors::materialCost()},
                                          {b.productionLaborCostTry, AppReportingColors::productionLaborCost()},
                                          {b.assemblyLaborCostTry, AppReportingColors::assemblyLaborCost()},
                                          {b.shippingCostTry, AppReportingColors::shippingCost()}},
                                         ReportingExplodedPieChart::kDefaultExplodeFactor, this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A starting height until the first resize brings a real width.
    setFixedHeight(int(kMaxSide));
}

// The desktop's text scale: the application font against the 14 px the layouts are drawn for.
qreal ReportingCostDonutChart::textScale() const
{
    // QFontInfo gives pixels even for a font set in points, where QFont::pixelSize() returns -1. A
    // font of 21 px gives 1.5, which sideFor then limits.
    const qreal pixels = QFontInfo(QApplication::font()).pixelSize();
    return pixels > 0 ? pixels / 14.0 : 1.0;
}

QSize ReportingCostDonutChart::sizeHint() const
{
    return pie_ ? QSize(int(kMaxSide), int(kMaxSide)) : QSize(0, 0);
}

void ReportingCostDonutChart::resizeEvent(QResizeEvent *)
{
    if (!pie_)
        return;
    // Setting the height can bring another resize event. Comparing with the current height first
    // ends that round, as the same width gives the same side again.
    const qreal side = sideFor(textScale(), width());
    // As tall as the square, which depends on the width alone.
    if (height() != int(std::ceil(side)))
        setFixedHeight(int(std::ceil(side)));
    pie_->setGeometry(QRectF((width() - side) / 2, (height() - side) / 2, side, side).toRect());
}

} // namespace features::reporting
