/*
 * Fills the cost card in one of two ways: a single notice when the costs may not be shown, or a
 * donut followed by one row per cost part. The amounts stay in lira for the donut and the shares
 * and are converted only for the text of each row. The choice is made once in the constructor, and
 * the accessors report what it built.
 */
#include "features/reporting/widgets/reporting_cost_breakdown_card.h"

#include "core/localization/label_translation.h"
#include "features/features_namespace.h"
#include "features/reporting/utils/reporting_display_formatter.h"
#include "features/reporting/widgets/reporting_clamped_text.h"
#include "features/reporting/widgets/reporting_cost_donut_chart.h"
#include "features/reporting/widgets/reporting_metric_row.h"
#include "ui/theme/app_fonts.h"
#include "ui/theme/app_reporting_colors.h"

#include <QVBoxLayout>

namespace features::reporting {

ReportingCostBreakdownCard::ReportingCostBreakdownCard(const ReportingCostBreakdown &b, bool show,
                                                       const ReportingDisplaySettings &display, QWidget *parent)
    : ReportingSectionCard(QStringLiteral("reporting_cost_breakdown_title"), new QWidget, parent)
{
    setObjectName(QStringLiteral("reportingCostBreakdownCard"));
    auto *column = new QVBoxLayout(child());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    // Leaves before the donut and the rows are made, so donut() stays null and metricRows() is
    // empty for an unavailable card.
    if (!show) {
        unavailable_ = true;
        auto *text = new ReportingClampedText(LabelTranslation::translate(QStringLiteral("reporting_cost_unavailable")),
                                              AppFonts::atPixels(12), 4,
                                              [] { return AppReportingColors::chartSecondaryText(); });
        text->setObjectName(QStringLiteral("reportingCostUnavailable"));
        column->addWidget(text);
        return;
    }
    // Checked here as well as in the donut, so that an empty chart adds neither itself nor its
    // spacing. The rows below still appear, with amounts of zero.
    if (ReportingCostDonutChart::hasParts(b)) {
        donut_ = new ReportingCostDonutChart(b);
        column->addWidget(donut_);
        column->addSpacing(4);
    }
    // The order and colours match the donut's slices, which lets the rows serve as its legend. A
    // part added here also needs its slice and its place in hasParts there.
    const struct {
        const char *key;
        double amount;
        QColor color;
    } parts[] = {
        {"reporting_cost_material", b.materialCostTry, AppReportingColors::materialCost()},
        {"reporting_cost_production_labor", b.productionLaborCostTry, AppReportingColors::productionLaborCost()},
        {"reporting_cost_assembly_labor", b.assemblyLaborCostTry, AppReportingColors::assemblyLaborCost()},
        {"reporting_cost_shipping", b.shippingCostTry, AppReportingColors::shippingCost()},
    };
    for (const auto &part : parts) {
        const QString key = QString::fromLatin1(part.key);
        // The share is taken from the lira amount, so it does not depend on the display currency.
        // With an unusable rate the row still shows its share, beside a dash for the amount.
        const QString label = ReportingDisplayFormatter::labelWithShare(LabelTranslation::translateTitleCase(key),
                                                                        display.languageCode, b.sharePercentOf(part.amount));
        column->addWidget(new ReportingMetricRow(
            key, label,
            ReportingDisplayFormatter::convertedAmount(display.currency, display.languageCode, part.amount,
                                                       display.eurRate, display.usdRate),
            part.color));
    }
}

QList<ReportingMetricRow *> ReportingCostBreakdownCard::metricRows() const
{
    // The rows become direct children of child() because the column is its layout. A row placed
    // inside another container would not be found.
    return child()->findChildren<ReportingMetricRow *>(Qt::FindDirectChildrenOnly);
}

} // namespace features::reporting
