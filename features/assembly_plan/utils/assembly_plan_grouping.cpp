/*
 * Sorts a period's orders and reservations into day groups, and holds the ordering rules that drag
 * and drop shares with them. Orders are placed first, because a reservation linked to an order is
 * left out on a day where that order stands. Within a day, open items come before completed ones,
 * then the sort key and the id decide. The remaining helpers pick out day blocks, lay out the
 * month grid and work out where a dropped item goes.
 */
#include "features/assembly_plan/utils/assembly_plan_grouping.h"

#include "features/assembly_plan/services/assembly_plan_service.h"
#include "features/orders/domain/rules/assembly_plan_date_codec.h"
#include "features/orders/domain/rules/order_assembly_occupancy.h"
#include "features/orders/domain/rules/order_production_stage_resolver.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace features::assembly_plan {

namespace {

using orders::AssemblyPlanDateCodec;

// An item with what its place depends on worked out once, so that sorting a busy day does not
// re-run the production-stage reading for every comparison.
struct RankedItem {
    bool completed = false;
    cloud::Timestamp sortKey;
    AssemblyPlanItem item;
};

bool rankedBefore(const RankedItem &a, const RankedItem &b)
{
    // When just one of the two is completed, the open one goes first, whatever the sort keys say.
    if (a.completed != b.completed)
        return b.completed;
    if (a.sortKey != b.sortKey)
        return a.sortKey < b.sortKey;
    // The id settles equal sort keys, so the order does not depend on how the input lists were
    // arranged.
    return a.item.id() < b.item.id();
}

RankedItem ranked(AssemblyPlanItem item)
{
    // Values in braces are evaluated from left to right, so completion and sort key are read
    // before the item is moved away. Another field order in RankedItem would break this.
    RankedItem result{AssemblyPlanGrouping::isCompleted(item), item.sortKey(), std::move(item)};
    return result;
}

// Days since 1970-01-01 of an instant's day in the firm's time, UTC+03:00.
qint64 firmDayNumber(const cloud::Timestamp &instant)
{
    constexpr qint64 microsPerDay = 86400LL * 1000000LL;
    // The offset is added first, so the day turns at the firm's midnight: 21:00 UTC on 1 January
    // 1970 becomes 24:00 and counts as day 1.
    const qint64 micros = instant.microsecondsSinceEpoch() + AssemblyPlanDateCodec::kIstanbulOffsetSeconds * 1000000LL;
    // Division rounds toward zero, so a negative remainder takes one more off. One microsecond
    // before the firm's day 0 gives quotient 0 and remainder -1, hence day -1.
    return micros / microsPerDay - (micros % microsPerDay < 0 ? 1 : 0);
}

} // namespace

QStringList AssemblyPlanGrouping::periodDateKeys(const reporting::ReportingPeriod &period)
{
    return AssemblyPlanService::weekDateKeys(cloud::Timestamp::fromDateTime(period.start),
        cloud::Timestamp::fromDateTime(period.end));
}

bool AssemblyPlanGrouping::isCompleted(const AssemblyPlanItem &item)
{
    // Only order items can be completed; a reservation has no order item and always counts as
    // open.
    const auto *orderItem = item.orderItem();
    return orderItem && orders::OrderProductionStageResolver::isFullyCompleted(orderItem->order());
}

int AssemblyPlanGrouping::compareItems(const AssemblyPlanItem &a, const AssemblyPlanItem &b)
{
    // Both items are ranked anew on each call, which includes reading the production stage.
    // buildWeekGroups ranks its items once instead.
    const RankedItem left = ranked(a);
    const RankedItem right = ranked(b);
    if (rankedBefore(left, right))
        return -1;
    return rankedBefore(right, left) ? 1 : 0;
}

// Answers one group for each day of the period, in date order and also for days without items; an
// empty period gives no groups.
QList<AssemblyPlanDayGroup> AssemblyPlanGrouping::buildWeekGroups(const reporting::ReportingPeriod &period,
    const QList<orders::Order> &orders, const QList<AssemblyReservation> &reservations)
{
    const QStringList days = periodDateKeys(period);
    if (days.isEmpty())
        return {};
    QHash<QString, qsizetype> dayIndex;
    dayIndex.reserve(days.size());
    for (qsizetype i = 0; i < days.size(); ++i)
        dayIndex.insert(days.at(i), i);
    // The day keys follow each other without gaps, so an order's day number minus this one is its
    // index in `days`. With a first day of 100, an order on day 103 goes to index 3.
    const qint64 firstDayNumber = firmDayNumber(AssemblyPlanDateCodec::storageUtcFromDateKey(days.first()));

    QList<QList<RankedItem>> dayItems(days.size());
    // Which orders stand on each day, for the reservations linked to them.
    QList<QSet<QString>> dayOrderIds(days.size());
    QList<qsizetype> orderDays;
    for (qsizetype o = 0; o < orders.size(); ++o) {
        const orders::Order &order = orders.at(o);
        if (order.status == orders::OrderStatus::cancelled || !order.plannedAssemblyDate)
            continue;
        orderDays.clear();
        if (order.plannedAssemblyDateKeys.isEmpty()) {
            // A one-day order, the plan's usual case: its day straight from the stored instant,
            // without writing and looking up its key.
            const qint64 day = firmDayNumber(*order.plannedAssemblyDate) - firstDayNumber;
            if (day >= 0 && day < days.size())
                orderDays << day;
        } else {
            // Keys outside the period are not in the index, so an order running over its edge
            // appears only on the days inside.
            for (const QString &key : orders::OrderAssemblyOccupancy::dateKeys(order)) {
                const auto found = dayIndex.constFind(key);
                if (found != dayIndex.constEnd())
                    orderDays << *found;
            }
        }
        if (orderDays.isEmpty())
            continue;
        // Ranked once and then copied to each of the order's days, so a block of several days
        // costs one stage reading.
        const RankedItem item = ranked(AssemblyPlanOrderItem(orders, o));
        for (const qsizetype day : orderDays) {
            dayItems[day].append(item);
            dayOrderIds[day].insert(order.id);
        }
    }

    QList<bool> closed(days.size(), false);
    for (qsizetype r = 0; r < reservations.size(); ++r) {
        const AssemblyReservation &reservation = reservations.at(r);
        const auto found = dayIndex.constFind(reservation.reservationDate);
        if (found == dayIndex.constEnd())
            continue;
        // The order stands for its reservation on this day. If the order is on another day,
        // cancelled or not in the list, the reservation stays visible. Skipping here also keeps a
        // left-out reservation from closing the day.
        if (reservation.orderId && dayOrderIds.at(*found).contains(*reservation.orderId))
            continue;
        dayItems[*found].append(ranked(AssemblyPlanReservationItem(reservations, r)));
        if (reservation.type == AssemblyReservationType::dayBlock)
            closed[*found] = true;
    }

    QList<AssemblyPlanDayGroup> groups;
    groups.reserve(days.size());
    for (qsizetype i = 0; i < days.size(); ++i) {
        QList<RankedItem> &items = dayItems[i];
        std::stable_sort(items.begin(), items.end(), rankedBefore);
        AssemblyPlanDayGroup group{days.at(i), {}, closed.at(i)};
        group.items.reserve(items.size());
        for (RankedItem &entry : items)
            group.items.append(std::move(entry.item));
        groups.append(std::move(group));
    }
    return groups;
}

// The first block in list order wins; in a built group that is the one with the earliest sort key.
std::optional<AssemblyReservation> AssemblyPlanDaySchedule::primaryDayBlock(const QList<AssemblyPlanItem> &items)
{
    for (const AssemblyPlanItem &item : items) {
        if (item.isDayBlock())
            return item.reservationItem()->reservation();
    }
    return std::nullopt;
}

// Each entry keeps its index in the full list, day blocks counted. A list of a block, A and B
// gives A with 1 and B with 2.
QList<std::pair<qsizetype, AssemblyPlanItem>> AssemblyPlanDaySchedule::scheduleEntries(const QList<AssemblyPlanItem> &items)
{
    QList<std::pair<qsizetype, AssemblyPlanItem>> entries;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (!items.at(i).isDayBlock())
            entries.append({i, items.at(i)});
    }
    return entries;
}

qsizetype AssemblyPlanDaySchedule::scheduleCount(const QList<AssemblyPlanItem> *items)
{
    if (!items)
        return 0;
    return std::count_if(items->cbegin(), items->cend(), [](const AssemblyPlanItem &item) { return !item.isDayBlock(); });
}

QList<AssemblyPlanMonthGridCell> AssemblyPlanMonthGridBuilder::buildCells(const reporting::ReportingPeriod &period)
{
    const QStringList days = AssemblyPlanGrouping::periodDateKeys(period);
    if (days.isEmpty())
        return {};
    const QDate first = AssemblyPlanDateCodec::fromDateKey(days.first());
    const QDate last = AssemblyPlanDateCodec::fromDateKey(days.last());
    // Fills the last week up to Sunday: a Wednesday is day 3, so 4 days are added. The loop's
    // start goes back to Monday in the same way. Days added at either side are marked as outside
    // the period.
    const QDate gridEnd = last.addDays(7 - last.dayOfWeek());
    QList<AssemblyPlanMonthGridCell> cells;
    // Calendar-day steps, so no zone of the machine can skip or repeat a day.
    for (QDate day = first.addDays(1 - first.dayOfWeek()); day <= gridEnd; day = day.addDays(1))
        cells.append({AssemblyPlanDateCodec::dateKeyFromCalendarDate(day), first <= day && day <= last});
    return cells;
}

// `targetIndex` counts positions in the list as it is before the item is taken out. An item not
// yet in the list is simply inserted.
QList<AssemblyPlanItem> AssemblyPlanReorder::placeItem(const AssemblyPlanItem &item, const QList<AssemblyPlanItem> &items,
    qsizetype targetIndex)
{
    QList<AssemblyPlanItem> placed = items;
    const auto found = std::find_if(placed.cbegin(), placed.cend(),
        [&](const AssemblyPlanItem &entry) { return entry.id() == item.id(); });
    const qsizetype oldIndex = found == placed.cend() ? -1 : found - placed.cbegin();
    qsizetype target = std::clamp<qsizetype>(targetIndex, 0, placed.size());
    if (oldIndex >= 0) {
        placed.removeAt(oldIndex);
        // Taking the item out moves the later ones up by one. With A, B, C and A going to 2, the
        // list becomes B, C and the target 1, which gives B, A, C.
        if (oldIndex < target)
            --target;
    }
    placed.insert(std::clamp<qsizetype>(target, 0, placed.size()), item);
    // Completed items go back to the end after the insert, so an open item dropped below them
    // lands just above. The partition is stable, so both parts keep their order.
    std::stable_partition(placed.begin(), placed.end(),
        [](const AssemblyPlanItem &entry) { return !AssemblyPlanGrouping::isCompleted(entry); });
    return placed;
}

bool AssemblyPlanReorder::sameOrder(const QList<AssemblyPlanItem> &a, const QList<AssemblyPlanItem> &b)
{
    // Lists of different length are unequal. Only ids are compared, so an item with changed
    // contents still counts as the same.
    return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend(),
        [](const AssemblyPlanItem &x, const AssemblyPlanItem &y) { return x.id() == y.id(); });
}

qsizetype AssemblyPlanReorder::resolveInsertIndex(qsizetype currentIndex, qsizetype slotIndex, qsizetype itemCount)
{
    // A negative count becomes 0, since clamp needs an upper bound that is not below the lower
    // one.
    const qsizetype upper = std::max<qsizetype>(itemCount, 0);
    // For a move down the list, one is added to make up for the one placeItem takes off. From 0 to
    // slot 1 of 3 items gives 2, and placeItem then inserts at 1. A negative `currentIndex` goes
    // straight to the slot.
    if (currentIndex >= 0 && currentIndex < slotIndex)
        return std::clamp<qsizetype>(slotIndex + 1, 0, upper);
    return std::clamp<qsizetype>(slotIndex, 0, upper);
}

} // namespace features::assembly_plan
