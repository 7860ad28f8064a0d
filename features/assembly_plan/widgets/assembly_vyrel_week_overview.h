#pragma once

#include "features/assembly_plan/models/assembly_plan_item.h"
#include "features/assembly_plan/widgets/assembly_plan_day_status.h"
#include "features/features_namespace.h"

#include <QWidget>

#include <functional>

namespace features::assembly_plan {

// The week at a glance: one cell per day with its weekday, number and status badge, and the
// legend under them unless compact. A tap on a cell scrolls the list to that day.
class AssemblyVyrelWeekOverview : public QWidget {
    Q_OBJECT

public:
    AssemblyVyrelWeekOverview(const QList<AssemblyPlanDayGroup> &dayGroups, std::function<void(const QString &)> onTap,
                              const QString &highlightedDateKey, bool compact, QWidget *parent = nullptr);

    // One per day, in the groups' order.
    const QList<QWidget *> &cells() const { return cells_; }
    QWidget *cellFor(const QString &dateKey) const;
    QWidget *legend() const { return legend_; }

private:
    QList<QWidget *> cells_;
    QWidget *legend_ = nullptr;
};

} // namespace features::assembly_plan
