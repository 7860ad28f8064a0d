/*
 * Collects period labels, offer counts and order counts in one pass over the trend, then shows
 * them as two lines under a legend. The card is built once, in the constructor, and the chart is
 * created whatever the counts are, so chart() is not null afterwards.
 */
#include "features/reporting/widgets/reporting_trend_chart_card.h"

#include "core/localization/label_translation.h"
#include "features/features_namespace.h"
#include "features/reporting/constants/reporting_constants.h"
#include "features/reporting/utils/reporting_chart_formatter.h"
#include "features/reporting/widgets/reporting_chart_legend.h"
#include "features/reporting/widgets/reporting_line_chart.h"
#include "ui/theme/app_reporting_colors.h"

#include <QVBoxLayout>

namespace features::reporting {

ReportingTrendChartCard::ReportingTrendChartCard(const QList<ReportingTrendPoint> &trend, QWidget *parent)
    : ReportingSectionCard(QStringLiteral("reporting_trend_chart_title"), new QWidget, parent)
{
    setObjectName(QStringLiteral("reportingTrendChartCard"));
    QStringList labels;
    // The true flag marks a difference from the money series of the profitability trend, which
    // pass false.
    ReportingLineSeries offers{{}, AppReportingColors::trendOffers(), true};
    ReportingLineSeries orders{{}, AppReportingColors::trendOrders(), true};
    // One loop appends to the three lists together, so they have equal length and index i means
    // the same period in each. An added filter would have to skip all three.
    for (const ReportingTrendPoint &point : trend) {
        labels << ReportingChartFormatter::periodLabel(point.period);
        offers.values << point.summary.offers.count;
        orders.values << point.summary.orders.count;
    }
    auto *column = new QVBoxLayout(child());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // Colours come from the series themselves, so the legend cannot drift from the lines.
    column->addWidget(new ReportingChartLegend(
        {{offers.color, LabelTranslation::translate(QStringLiteral("reporting_offers_section"))},
         {orders.color, LabelTranslation::translate(QStringLiteral("reporting_orders_section"))}}));
    chart_ = new ReportingLineChart(labels, {offers, orders});
    chart_->setFixedHeight(ReportingConstants::kChartHeight);
    column->addWidget(chart_);
}

} // namespace features::reporting
