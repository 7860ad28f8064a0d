#pragma once

#include "features/features_namespace.h"
#include "features/reporting/models/reporting_display_settings.h"
#include "features/reporting/models/reporting_line_series.h"
#include "features/reporting/models/reporting_trend_point.h"

#include <QList>
#include <QWidget>

namespace features::reporting {

class ReportingLineChart;

// Revenue, cost and gross profit over the six periods in the display currency. Profit may dip
// below zero. Empty when every value is zero.
class ReportingProfitabilityTrendChart : public QWidget {
    Q_OBJECT

public:
    ReportingProfitabilityTrendChart(const QList<ReportingTrendPoint> &trend, const ReportingDisplaySettings &display,
                                     QWidget *parent = nullptr);

    // Revenue, cost, profit; an amount that cannot be converted counts as 0.
    static QList<ReportingLineSeries> seriesFor(const QList<ReportingTrendPoint> &trend,
                                                const ReportingDisplaySettings &display);

    // None when there is nothing to show.
    ReportingLineChart *chart() const { return chart_; }

private:
    ReportingLineChart *chart_ = nullptr;
};

} // namespace features::reporting
