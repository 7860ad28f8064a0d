#pragma once

#include "features/features_namespace.h"
#include "features/reporting/models/reporting_trend_point.h"
#include "features/reporting/widgets/reporting_section_card.h"

#include <QList>

namespace features::reporting {

class ReportingLineChart;

// Offers and orders counted in each of the six periods up to the one on screen, oldest left.
class ReportingTrendChartCard : public ReportingSectionCard {
    Q_OBJECT

public:
    explicit ReportingTrendChartCard(const QList<ReportingTrendPoint> &trend, QWidget *parent = nullptr);

    ReportingLineChart *chart() const { return chart_; }

private:
    ReportingLineChart *chart_;
};

} // namespace features::reporting
