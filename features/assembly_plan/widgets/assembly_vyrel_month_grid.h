#pragma once

#include "features/assembly_plan/models/assembly_plan_item.h"
#include "features/features_namespace.h"
#include "features/reporting/domain/reporting_period.h"

#include <QWidget>

#include <functional>

namespace features::assembly_plan {

class AssemblyVyrelMonthCell;

// The month as whole Monday-first weeks: a weekday header, one row of cells per week (the
// neighbouring months' days left blank) and, unless compact, the legend.
class AssemblyVyrelMonthGrid : public QWidget {
    Q_OBJECT

public:
    AssemblyVyrelMonthGrid(const reporting::ReportingPeriod &period, const QList<AssemblyPlanDayGroup> &dayGroups,
                           const QString &selectedDateKey, std::function<void(const QString &)> onSelect,
                           bool compact, QWidget *parent = nullptr);

    // The in-month cells in date order.
    const QList<AssemblyVyrelMonthCell *> &cells() const { return cells_; }
    AssemblyVyrelMonthCell *cellFor(const QString &dateKey) const;
    QWidget *legend() const { return legend_; }

private:
    QList<AssemblyVyrelMonthCell *> cells_;
    QWidget *legend_ = nullptr;
};

} // namespace features::assembly_plan
