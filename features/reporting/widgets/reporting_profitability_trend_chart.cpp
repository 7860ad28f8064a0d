/*
 * Turns a list of periods into three money lines under a heading and a legend. seriesFor() does
 * the arithmetic and the currency conversion without touching a widget; the constructor calls it
 * first and decides from the result whether to build anything. If the values are all zero, it
 * leaves an empty layout and a null chart_.
 */
#include "features/reporting/widgets/reporting_profitability_trend_chart.h"

#include "core/localization/label_translation.h"
#include "features/features_namespace.h"
#include "features/reporting/constants/reporting_constants.h"
#include "features/reporting/utils/reporting_chart_formatter.h"
#include "features/reporting/utils/reporting_currency_converter.h"
#include "features/reporting/widgets/reporting_chart_legend.h"
#include "features/reporting/widgets/reporting_line_chart.h"
#include "ui/theme/app_fonts.h"
#include "ui/theme/app_reporting_colors.h"

#include <QLabel>
#include <QVBoxLayout>

namespace features::reporting {

QList<ReportingLineSeries> ReportingProfitabilityTrendChart::seriesFor(const QList<ReportingTrendPoint> &trend,
                                                                       const ReportingDisplaySettings &display)
{
    // A failed conversion becomes exactly 0, which lets the all-zero test in the constructor catch
    // it. If no amount can be converted, the widget stays blank instead of drawing flat lines.
    const auto convert = [&](double amount) {
        return ReportingCurrencyConverter::convertTryAmount(amount, display.currency, display.eurRate, display.usdRate)
            .value_or(0);
    };
    // The last field is false for these three money series, whereas the trend card passes true for
    // its offer and order counts.
    ReportingLineSeries revenue{{}, AppReportingColors::revenue(), false};
    ReportingLineSeries cost{{}, AppReportingColors::totalCost(), false};
    ReportingLineSeries profit{{}, AppReportingColors::grossProfit(), false};
    for (const ReportingTrendPoint &point : trend) {
        const ReportingSummary &s = point.summary;
        revenue.values << convert(s.revenueExclVatTry);
        cost.values << convert(s.costBreakdown.totalCostTry);
        // Uses the revenue of costed orders, so this line can differ from the first line minus the
        // second. With revenue 500, costed revenue 400 and cost 450, the point is -50, not 50. The
        // subtraction is done in lira, so a single conversion covers the result.
        profit.values << convert(s.revenueWithCostExclVatTry - s.costBreakdown.totalCostTry);
    }
    // The legend in the constructor names its entries in this same order and takes the same three
    // colours, so a change here has to be made there too.
    return {revenue, cost, profit};
}

ReportingProfitabilityTrendChart::ReportingProfitabilityTrendChart(const QList<ReportingTrendPoint> &trend,
                                                                   const ReportingDisplaySettings &display,
                                                                   QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("reportingProfitabilityTrendChart"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    const QList<ReportingLineSeries> series = seriesFor(trend, display);
    // all_of is true for an empty range, so an empty trend counts as all zero. Comparing with
    // exact 0 means that one small non-zero amount, or a loss, is enough to show the chart.
    const bool allZero = std::all_of(series.begin(), series.end(), [](const ReportingLineSeries &s) {
        return std::all_of(s.values.begin(), s.values.end(), [](double v) { return v == 0; });
    });
    // Returning before the heading is made keeps a title from standing over nothing; chart_ keeps
    // its null default.
    if (allZero)
        return;
    auto *heading = new QLabel(LabelTranslation::translate(QStringLiteral("reporting_profitability_trend_title")));
    heading->setFont(AppFonts::atPixels(13, QFont::DemiBold));
    QPalette palette = heading->palette();
    palette.setColor(QPalette::WindowText, AppReportingColors::chartPrimaryText());
    heading->setPalette(palette);
    column->addWidget(heading);
    column->addWidget(new ReportingChartLegend(
        {{AppReportingColors::revenue(), LabelTranslation::translate(QStringLiteral("reporting_total_revenue"))},
         {AppReportingColors::totalCost(), LabelTranslation::translate(QStringLiteral("reporting_total_cost"))},
         {AppReportingColors::grossProfit(), LabelTranslation::translate(QStringLiteral("reporting_gross_profit"))}}));
    // Labels are read from the same list in the same order as the values in seriesFor(), so label
    // i belongs to value i of each line.
    QStringList labels;
    for (const ReportingTrendPoint &point : trend)
        labels << ReportingChartFormatter::periodLabel(point.period);
    chart_ = new ReportingLineChart(labels, series);
    chart_->setFixedHeight(ReportingConstants::kChartHeight);
    column->addWidget(chart_);
}

} // namespace features::reporting
