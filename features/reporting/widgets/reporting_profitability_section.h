#pragma once

#include "features/features_namespace.h"
#include "features/reporting/models/reporting_display_settings.h"
#include "features/reporting/domain/reporting_profitability_stats.h"
#include "features/reporting/models/reporting_trend_point.h"
#include "features/reporting/widgets/reporting_section_card.h"

#include <QList>

namespace features::reporting {

class ReportingMetricRow;
class ReportingProfitabilityChart;
class ReportingProfitabilityTrendChart;

// Revenue, profit and margin of the orders approved in the period, with the bars and the trend.
// Without revenue there is nothing to compare a cost with, and the section says so.
class ReportingProfitabilitySection : public ReportingSectionCard {
    Q_OBJECT

public:
    ReportingProfitabilitySection(const ReportingProfitabilityStats &stats, const QList<ReportingTrendPoint> &trend,
                                  const ReportingDisplaySettings &display, QWidget *parent = nullptr);

    bool isUnavailable() const { return unavailable_; }
    ReportingProfitabilityChart *chart() const { return chart_; }
    ReportingProfitabilityTrendChart *trendChart() const { return trendChart_; }
    QList<ReportingMetricRow *> metricRows() const;

private:
    bool unavailable_ = false;
    ReportingProfitabilityChart *chart_ = nullptr;
    ReportingProfitabilityTrendChart *trendChart_ = nullptr;
};

} // namespace features::reporting
