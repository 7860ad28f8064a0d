#pragma once

#include "features/assembly_plan/models/assembly_plan_item.h"
#include "features/features_namespace.h"

#include <QColor>
#include <QString>

namespace features::assembly_plan {

// What a day of the calendar is, read the same way by the week strip, the month grid and the
// day sections.
struct AssemblyPlanDayStatus {
    bool isClosed = false;
    // Orders and placeholders; day blocks close a day instead of counting as jobs.
    qsizetype scheduleCount = 0;
    bool isWeekend = false;
    bool isToday = false;

    bool isScheduled() const { return scheduleCount > 0; }

    // A day without a group is a free day.
    static AssemblyPlanDayStatus of(const QString &dateKey, const AssemblyPlanDayGroup *group, const QString &todayKey);
    // The firm's day of the current instant, asked anew on every build so a screen left open
    // overnight moves its today on with the next change.
    static QString todayKey();
    // "Closed", "{count} jobs", "Weekend" or "Available": the state a cell names to a screen reader.
    QString stateText() const;
};

// The colours of a cell of the week strip or the month grid. A closed day stays red even when
// it is today: a blocked day must never read as an ordinary one.
struct AssemblyPlanStatusColors {
    QColor fill;
    QColor outline;
    qreal outlineWidth = 1;
    QColor accent;

    static AssemblyPlanStatusColors resolve(const AssemblyPlanDayStatus &status);
    static QColor withAlpha(QColor colour, qreal alpha);
};

} // namespace features::assembly_plan
