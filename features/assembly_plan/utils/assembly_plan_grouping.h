#pragma once

#include "features/assembly_plan/models/assembly_plan_item.h"
#include "features/assembly_plan/domain/assembly_reservation.h"
#include "features/features_namespace.h"
#include "features/orders/domain/order.h"
#include "features/reporting/domain/reporting_period.h"

#include <QList>
#include <QStringList>

#include <optional>

namespace features::assembly_plan {

// What the calendar draws from the plan's raw lists: one group per day of the period, every
// day's items in display order. Stateless; the plan regroups after every change.
class AssemblyPlanGrouping {
public:
    // One group per day of the period, in date order. Cancelled orders stand nowhere; a
    // multi-day order stands on each of its days inside the period; a reservation linked to an
    // order standing on the same day gives way to the order's own tile.
    static QList<AssemblyPlanDayGroup> buildWeekGroups(const reporting::ReportingPeriod &period,
        const QList<orders::Order> &orders, const QList<AssemblyReservation> &reservations);

    // Display order: completed orders after everything else, then earlier sort key first, then
    // id as text. Negative, zero or positive.
    static int compareItems(const AssemblyPlanItem &a, const AssemblyPlanItem &b);
    static bool isCompleted(const AssemblyPlanItem &item);

    // Every day of the period, from the firm's day of its start to that of its end minus one.
    static QStringList periodDateKeys(const reporting::ReportingPeriod &period);
};

// Reading one day's items.
class AssemblyPlanDaySchedule {
public:
    // The reservation of the first day block among the items.
    static std::optional<AssemblyReservation> primaryDayBlock(const QList<AssemblyPlanItem> &items);
    // Every item but day blocks, with its position in the whole list, so that a drop slot
    // between entries maps back to a position in the day.
    static QList<std::pair<qsizetype, AssemblyPlanItem>> scheduleEntries(const QList<AssemblyPlanItem> &items);
    static qsizetype scheduleCount(const QList<AssemblyPlanItem> *items);
    static qsizetype scheduleCount(const QList<AssemblyPlanItem> &items) { return scheduleCount(&items); }
};

// Cells of whole Monday-to-Sunday weeks around a period.
class AssemblyPlanMonthGridBuilder {
public:
    static QList<AssemblyPlanMonthGridCell> buildCells(const reporting::ReportingPeriod &period);
};

// A day's new order after a drag-and-drop.
class AssemblyPlanReorder {
public:
    // The day's items with `item` put at `targetIndex` (taken out of its old place first when it
    // is already in the day); completed orders stay at the end whatever the drop position.
    static QList<AssemblyPlanItem> placeItem(const AssemblyPlanItem &item, const QList<AssemblyPlanItem> &items,
        qsizetype targetIndex);
    static bool sameOrder(const QList<AssemblyPlanItem> &a, const QList<AssemblyPlanItem> &b);
    // The index for `placeItem` when an item is dropped on a slot of a day holding `itemCount`
    // items; `currentIndex` is its position in that day, or -1 when it comes from elsewhere.
    static qsizetype resolveInsertIndex(qsizetype currentIndex, qsizetype slotIndex, qsizetype itemCount);
};

} // namespace features::assembly_plan
