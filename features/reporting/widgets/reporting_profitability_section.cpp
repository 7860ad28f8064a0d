/*
 * Builds the whole section in its constructor, as one column laid out on the card's child widget:
 * bars, then metric rows, then the trend. Lira amounts pass through one conversion helper on their
 * way into a row, so the rows share a currency, language and pair of rates. When revenue is not
 * positive, the constructor stops after adding a notice, and both chart pointers stay null for
 * callers to check.
 */
#include "features/reporting/widgets/reporting_profitability_section.h"

#include "core/localization/label_translation.h"
#include "features/features_namespace.h"
#include "features/reporting/utils/reporting_display_formatter.h"
#include "features/reporting/widgets/reporting_clamped_text.h"
#include "features/reporting/widgets/reporting_metric_row.h"
#include "features/reporting/widgets/reporting_profitability_chart.h"
#include "features/reporting/widgets/reporting_profitability_trend_chart.h"
#include "ui/theme/app_fonts.h"
#include "ui/theme/app_reporting_colors.h"

#include <QVBoxLayout>

namespace features::reporting {

ReportingProfitabilitySection::ReportingProfitabilitySection(const ReportingProfitabilityStats &stats,
                                                             const QList<ReportingTrendPoint> &trend,
                                                             const ReportingDisplaySettings &display, QWidget *parent)
    : ReportingSectionCard(QStringLiteral("reporting_profitability_section"), new QWidget, parent)
{
    using F = ReportingDisplayFormatter;
    setObjectName(QStringLiteral("reportingProfitabilitySection"));
    auto *column = new QVBoxLayout(child());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    // Written as a negated comparison so that NaN ends up here as well as zero and negative
    // revenue. The return below also skips the trend, even if earlier periods have figures.
    if (!(stats.revenueExclVatTry > 0)) {
        unavailable_ = true;
        auto *text = new ReportingClampedText(LabelTranslation::translate(QStringLiteral("reporting_profitability_unavailable")),
                                              AppFonts::atPixels(12), 4,
                                              [] { return AppReportingColors::chartSecondaryText(); });
        text->setObjectName(QStringLiteral("reportingProfitabilityUnavailable"));
        column->addWidget(text);
        return;
    }
    // The bars need both a revenue that has costs and a cost above zero. Otherwise chart_ stays
    // null while the metric rows still appear.
    if (stats.revenueWithCostExclVatTry > 0 && stats.totalCostTry > 0) {
        chart_ = new ReportingProfitabilityChart(stats, display);
        column->addWidget(chart_);
        column->addSpacing(6);
    }
    const auto amount = [&](std::optional<double> lira) {
        return F::convertedAmount(display.currency, display.languageCode, lira, display.eurRate, display.usdRate);
    };
    // Profit sets costs against the revenue of the orders that have them, not against total
    // revenue. With 1000 in revenue, 800 of it costed, and costs of 500, the row shows 300 rather
    // than 500.
    const QString grossProfit = stats.hasProfitData()
                                    ? amount(stats.revenueWithCostExclVatTry - stats.totalCostTry)
                                    : F::kNone;
    const struct {
        const char *key;
        QString value;
    } rows[] = {
        {"reporting_total_revenue", amount(stats.revenueExclVatTry)},
        {"reporting_gross_profit", grossProfit},
        {"reporting_gross_margin", F::marginPercent(stats.grossMarginPercent(), display.languageCode)},
        {"reporting_orders_approved", F::count(stats.ordersApproved, display.languageCode)},
        {"reporting_average_revenue", amount(stats.averageRevenueTry())},
        {"reporting_average_profit", amount(stats.averageProfitTry())},
    };
    // Adding a row to the layout makes it a direct child of child(), which metricRows() relies on
    // to find it.
    for (const auto &row : rows)
        column->addWidget(new ReportingMetricRow(QString::fromLatin1(row.key), std::nullopt, row.value));
    if (!trend.isEmpty()) {
        column->addSpacing(10);
        // The trend widget leaves itself blank when its values are all zero, so trendChart() can
        // be non-null while its own chart() is null.
        trendChart_ = new ReportingProfitabilityTrendChart(trend, display);
        column->addWidget(trendChart_);
    }
}

QList<ReportingMetricRow *> ReportingProfitabilitySection::metricRows() const
{
    return child()->findChildren<ReportingMetricRow *>(Qt::FindDirectChildrenOnly);
}

} // namespace features::reporting
