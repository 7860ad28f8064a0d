#pragma once

#include "features/features_namespace.h"
#include "features/reporting/domain/reporting_cost_breakdown.h"
#include "features/reporting/models/reporting_display_settings.h"
#include "features/reporting/widgets/reporting_section_card.h"

#include <QList>

namespace features::reporting {

class ReportingCostDonutChart;
class ReportingMetricRow;

// What the orders approved in the period cost: material, production and assembly labour and
// shipping, each with its share of the four, over a pie of them.
class ReportingCostBreakdownCard : public ReportingSectionCard {
    Q_OBJECT

public:
    ReportingCostBreakdownCard(const ReportingCostBreakdown &breakdown, bool show, const ReportingDisplaySettings &display,
                               QWidget *parent = nullptr);

    bool isUnavailable() const { return unavailable_; }
    ReportingCostDonutChart *donut() const { return donut_; }
    QList<ReportingMetricRow *> metricRows() const;

private:
    bool unavailable_ = false;
    ReportingCostDonutChart *donut_ = nullptr;
};

} // namespace features::reporting
