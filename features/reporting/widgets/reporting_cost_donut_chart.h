#pragma once

#include "features/features_namespace.h"
#include "features/reporting/domain/reporting_cost_breakdown.h"

#include <QWidget>

namespace features::reporting {

class ReportingExplodedPieChart;

// The four parts of the period's cost as a pie in a centred square, 128 to 168 px wide: smaller
// at large text sizes so the rows below keep room, and at most 58 % of a narrow card.
class ReportingCostDonutChart : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal kMaxSide = 168;
    static constexpr qreal kMinSide = 128;

    explicit ReportingCostDonutChart(const ReportingCostBreakdown &breakdown, QWidget *parent = nullptr);

    static qreal sideFor(qreal textScale, qreal availableWidth);
    static bool hasParts(const ReportingCostBreakdown &breakdown);

    // None when no part is above zero.
    ReportingExplodedPieChart *pie() const { return pie_; }

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    qreal textScale() const;

    ReportingExplodedPieChart *pie_ = nullptr;
};

} // namespace features::reporting
