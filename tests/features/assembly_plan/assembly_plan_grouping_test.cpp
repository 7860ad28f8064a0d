/*
 * Checks how orders and reservations are laid out on the days of a plan, how a month is padded to
 * whole weeks, and how a dropped item changes a day's order. Small builders make orders and
 * reservations whose sort keys are minutes after one shared instant, so the expected order can be
 * read from the numbers in each test. The grouping results are reduced to lists of ids before they
 * are compared. Days are the firm's days at UTC+03:00, and the grid test repeats its cases under
 * several machine zones to show that the local zone has no effect.
 */
#include "features/assembly_plan/utils/assembly_plan_grouping.h"
#include "features/orders/domain/rules/assembly_plan_date_codec.h"
#include "features/orders/domain/rules/order_assembly_occupancy.h"
#include "features/reporting/domain/reporting_period_resolver.h"
#include "tests/support/machine_zone.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

using namespace features;
using namespace features::assembly_plan;
using features::orders::AssemblyPlanDateCodec;
using features::orders::Order;
using features::reporting::ReportingPeriod;
using features::reporting::ReportingPeriodResolver;
using features::reporting::ReportingPeriodType;

namespace {

// Noon of a day in the firm's time, as a UTC instant.
QDateTime noonOf(int year, int month, int day)
{
    // 09:00 UTC is 12:00 at UTC+03:00, far enough from midnight that the day is the same in both.
    return QDateTime(QDate(year, month, day), QTime(9, 0), Qt::UTC);
}

ReportingPeriod monthOf(int year, int month)
{
    // The 15th lies well inside the month, so no zone offset can push the instant into a
    // neighbouring one.
    return ReportingPeriodResolver::resolve(noonOf(year, month, 15), ReportingPeriodType::month);
}

cloud::Timestamp minute(int n)
{
    // 2024-05-06 08:00 UTC plus n minutes.
    return cloud::Timestamp::fromMicrosecondsSinceEpoch(1714982400000000LL + qint64(n) * 60000000LL);
}

Order orderOn(const QString &id, const QStringList &days, int sortMinute)
{
    Order order;
    order.id = id;
    order.createdAt = minute(0);
    // The sort minute is passed as the instant of planning. It serves as the sort key, and also as
    // the assignment time that the sort test falls back to.
    return orders::OrderAssemblyOccupancy::applyDateKeys(order, days, minute(sortMinute), QStringLiteral("planner-1"));
}

// Finishes the order by making its stage snapshot and its list of completed stages name the same
// single stage. The order is taken by value, so the caller's copy stays open.
Order completed(Order order)
{
    order.productionStageSnapshot = {QStringLiteral("Kesim")};
    order.completedProductionStages = {orders::OrderProductionStageEntry{QStringLiteral("Kesim"), minute(1),
        QStringLiteral("worker-1"), QStringLiteral("Worker"), std::nullopt}};
    return order;
}

AssemblyReservation reservationOn(const QString &id, const QString &day, AssemblyReservationType type, int sortMinute)
{
    AssemblyReservation reservation;
    reservation.id = id;
    reservation.reservationDate = day;
    reservation.type = type;
    reservation.createdAt = minute(0);
    reservation.updatedAt = minute(0);
    // Only the sort key varies; creation stays at minute 0, so a test of the creation fallback has
    // to set createdAt itself.
    reservation.sortAt = minute(sortMinute);
    reservation.createdByUserId = QStringLiteral("planner-1");
    return reservation;
}

QStringList idsOf(const QList<AssemblyPlanItem> &items)
{
    QStringList ids;
    for (const AssemblyPlanItem &item : items)
        ids << item.id();
    return ids;
}

// The ids standing on each day that holds anything, as "day: id id".
QStringList occupiedDays(const QList<AssemblyPlanDayGroup> &groups)
{
    QStringList lines;
    for (const AssemblyPlanDayGroup &group : groups) {
        // Empty days are left out, so an expected list also proves that every day it does not name
        // holds nothing.
        if (!group.items.isEmpty())
            lines << group.dateKey + QStringLiteral(": ") + idsOf(group.items).join(QLatin1Char(' '));
    }
    return lines;
}

TEST(AssemblyPlanGroupingTest, OrdersStandOnTheirDaysInsideThePeriod)
{
    // A cancelled order keeps its day but must not appear in the plan, so 10 April stays empty
    // below.
    Order cancelled = orderOn(QStringLiteral("cancelled"), {QStringLiteral("2024-04-10")}, 1);
    cancelled.status = orders::OrderStatus::cancelled;
    const Order spanning = orderOn(QStringLiteral("spanning"),
        {QStringLiteral("2024-04-30"), QStringLiteral("2024-05-01"), QStringLiteral("2024-05-02")}, 2);
    Order keysWithoutDate = orderOn(QStringLiteral("unplanned"), {QStringLiteral("2024-04-11"), QStringLiteral("2024-04-12")}, 3);
    // The day keys remain, but without a planned date the order counts as unplanned and stands on
    // neither 11 nor 12 April.
    keysWithoutDate.plannedAssemblyDate.reset();
    // One-day orders at the month's edges, and instants that are not the start of their day: the
    // day is the firm's (UTC+03:00) day of the instant.
    const Order lastOfMarch = orderOn(QStringLiteral("march-31"), {QStringLiteral("2024-03-31")}, 4);
    Order lateOnThe30th = orderOn(QStringLiteral("late-30th"), {QStringLiteral("2024-04-30")}, 5);
    // 20:59:59 UTC is 23:59:59 on 30 April in the firm's time, the last second of that day.
    lateOnThe30th.plannedAssemblyDate = cloud::Timestamp::fromDateTime(QDateTime(QDate(2024, 4, 30), QTime(20, 59, 59), Qt::UTC));
    Order earlyOnThe1st = orderOn(QStringLiteral("early-1st"), {QStringLiteral("2024-04-30")}, 6);
    // One second later it is 00:00 on 1 May for the firm, so this order belongs to May although it
    // was first planned for 30 April and its UTC date is still the 30th.
    earlyOnThe1st.plannedAssemblyDate = cloud::Timestamp::fromDateTime(QDateTime(QDate(2024, 4, 30), QTime(21, 0), Qt::UTC));
    const QList<Order> orders{cancelled, spanning, keysWithoutDate, lastOfMarch, lateOnThe30th, earlyOnThe1st};

    const QList<AssemblyPlanDayGroup> april = AssemblyPlanGrouping::buildWeekGroups(monthOf(2024, 4), orders, {});
    // Despite the method's name there is one group for each day of the period, empty days
    // included. The fatal assertion guards the first() and last() calls that follow.
    ASSERT_EQ(april.size(), 30);
    EXPECT_EQ(april.first().dateKey, QStringLiteral("2024-04-01"));
    EXPECT_EQ(april.last().dateKey, QStringLiteral("2024-04-30"));
    // The spanning order shows only its April day here and its other two days in May. Within the
    // day, sort minute 2 comes before 5.
    EXPECT_EQ(occupiedDays(april), QStringList{QStringLiteral("2024-04-30: spanning late-30th")});

    const QList<AssemblyPlanDayGroup> may = AssemblyPlanGrouping::buildWeekGroups(monthOf(2024, 5), orders, {});
    ASSERT_EQ(may.size(), 31);
    EXPECT_EQ(occupiedDays(may), (QStringList{QStringLiteral("2024-05-01: spanning early-1st"), QStringLiteral("2024-05-02: spanning")}));

    // The week of 29 April to 5 May holds all three days.
    const ReportingPeriod week = ReportingPeriodResolver::resolve(noonOf(2024, 5, 1), ReportingPeriodType::week);
    const QList<AssemblyPlanDayGroup> days = AssemblyPlanGrouping::buildWeekGroups(week, orders, {});
    ASSERT_EQ(days.size(), 7);
    EXPECT_EQ(days.first().dateKey, QStringLiteral("2024-04-29"));
    EXPECT_EQ(occupiedDays(days), (QStringList{QStringLiteral("2024-04-30: spanning late-30th"), QStringLiteral("2024-05-01: spanning early-1st"),
                                      QStringLiteral("2024-05-02: spanning")}));
}

TEST(AssemblyPlanGroupingTest, LinkedPlaceholdersGiveWayToTheirOrderOnTheSameDayOnly)
{
    AssemblyReservation linked = reservationOn(QStringLiteral("linked"), QStringLiteral("2024-04-10"), AssemblyReservationType::placeholder, 5);
    // The link is the order's id. It hides the placeholder only on a day where that order itself
    // stands.
    linked.orderId = QStringLiteral("order-a");
    const QList<AssemblyReservation> reservations{
        linked,
        reservationOn(QStringLiteral("block"), QStringLiteral("2024-04-12"), AssemblyReservationType::dayBlock, 1),
        reservationOn(QStringLiteral("elsewhere"), QStringLiteral("2024-05-12"), AssemblyReservationType::placeholder, 1),
    };

    const QList<AssemblyPlanDayGroup> together = AssemblyPlanGrouping::buildWeekGroups(monthOf(2024, 4),
        {orderOn(QStringLiteral("order-a"), {QStringLiteral("2024-04-10")}, 1)}, reservations);
    // Order and placeholder share 10 April, so only the order is shown. The reservation of 12 May
    // falls outside the period.
    EXPECT_EQ(occupiedDays(together), (QStringList{QStringLiteral("2024-04-10: order-a"), QStringLiteral("2024-04-12: block")}));

    // With the order on the 11th, the placeholder comes back on the 10th: it still holds a day
    // that the order does not cover.
    const QList<AssemblyPlanDayGroup> moved = AssemblyPlanGrouping::buildWeekGroups(monthOf(2024, 4),
        {orderOn(QStringLiteral("order-a"), {QStringLiteral("2024-04-11")}, 1)}, reservations);
    EXPECT_EQ(occupiedDays(moved), (QStringList{QStringLiteral("2024-04-10: linked"), QStringLiteral("2024-04-11: order-a"),
                                       QStringLiteral("2024-04-12: block")}));

    // A day with only a day block is closed and has nothing scheduled.
    const AssemblyPlanDayGroup &blocked = moved.at(11);
    ASSERT_EQ(blocked.dateKey, QStringLiteral("2024-04-12"));
    EXPECT_TRUE(blocked.isClosed);
    EXPECT_EQ(AssemblyPlanDaySchedule::scheduleCount(blocked.items), 0);
    EXPECT_TRUE(AssemblyPlanDaySchedule::scheduleEntries(blocked.items).isEmpty());
    EXPECT_EQ(AssemblyPlanDaySchedule::primaryDayBlock(blocked.items), reservations.at(1));
    // A placeholder occupies its day without closing it; a day block is what closes one.
    EXPECT_FALSE(moved.at(9).isClosed);
    // A null list is accepted and counts as nothing scheduled.
    EXPECT_EQ(AssemblyPlanDaySchedule::scheduleCount(nullptr), 0);
}

TEST(AssemblyPlanGroupingTest, ADaysItemsFollowTheirSortKeysWithCompletedOrdersLast)
{
    const QString day = QStringLiteral("2024-04-10");
    Order byCreation = orderOn(QStringLiteral("by-creation"), {day}, 50);
    // With both the sort key and the assignment time gone, the order falls back to its creation at
    // minute 3. The 50 given above would have put it after the block.
    byCreation.assemblyPlanSortAt.reset();
    byCreation.plannedAssemblyDateAssignedAt.reset();
    byCreation.createdAt = minute(3);
    Order byAssignment = orderOn(QStringLiteral("by-assignment"), {day}, 4);
    // Without a sort key the assignment time, minute 4, decides. Falling straight back to creation
    // at minute 0 would put this order first.
    byAssignment.assemblyPlanSortAt.reset();
    const QList<Order> orders{
        completed(orderOn(QStringLiteral("done-early"), {day}, 0)),
        orderOn(QStringLiteral("order-b"), {day}, 2),
        orderOn(QStringLiteral("order-a"), {day}, 2),
        byCreation,
        byAssignment,
    };
    AssemblyReservation unsorted = reservationOn(QStringLiteral("reservation"), day, AssemblyReservationType::placeholder, 0);
    // A reservation without a sort key is placed by its creation time, here minute 1.
    unsorted.sortAt.reset();
    unsorted.createdAt = minute(1);
    const AssemblyReservation block = reservationOn(QStringLiteral("block"), day, AssemblyReservationType::dayBlock, 5);

    const QList<AssemblyPlanDayGroup> groups = AssemblyPlanGrouping::buildWeekGroups(monthOf(2024, 4), orders, {unsorted, block});
    const QList<AssemblyPlanItem> &items = groups.at(9).items;
    // The keys in this order are 1, 2, 2, 3, 4 and 5, followed by the completed order with key 0.
    EXPECT_EQ(idsOf(items), (QStringList{"reservation", "order-a", "order-b", "by-creation", "by-assignment", "block", "done-early"}));
    // One block closes the day even though orders stand on it too.
    EXPECT_TRUE(groups.at(9).isClosed);
    // Seven items less the day block; the completed order still counts as scheduled.
    EXPECT_EQ(AssemblyPlanDaySchedule::scheduleCount(items), 6);
    const auto entries = AssemblyPlanDaySchedule::scheduleEntries(items);
    ASSERT_EQ(entries.size(), 6);
    EXPECT_EQ(entries.at(5).first, 6); // past the block, its index in the whole day
    EXPECT_EQ(entries.at(5).second.id(), QStringLiteral("done-early"));

    EXPECT_LT(AssemblyPlanGrouping::compareItems(items.at(1), items.at(2)), 0);
    // Completion is compared before the sort key: minute 0 against minute 1 would otherwise give a
    // negative result.
    EXPECT_GT(AssemblyPlanGrouping::compareItems(items.at(6), items.at(0)), 0);
    EXPECT_EQ(AssemblyPlanGrouping::compareItems(items.at(3), items.at(3)), 0);
}

TEST(AssemblyPlanGroupingTest, MonthGridsCoverWholeWeeksInEveryMachineZone)
{
    struct GridCase {
        ReportingPeriod period;
        qsizetype cells;
        const char *first;
        const char *last;
        qsizetype outside;
    };
    // Weeks run from Monday to Sunday. February 2021 fills four exactly and needs no padding.
    // August 2026 begins on a Saturday, so it takes 5 days of July and 6 of September, 11 cells
    // outside and 42 in all. The periods are resolved before any machine zone is set, so the loop
    // below varies the zone for the grid alone.
    const GridCase cases[] = {
        {monthOf(2021, 2), 28, "2021-02-01", "2021-02-28", 0},
        {monthOf(2024, 3), 35, "2024-02-26", "2024-03-31", 4},
        {monthOf(2024, 10), 35, "2024-09-30", "2024-11-03", 4},
        {monthOf(2026, 8), 42, "2026-07-27", "2026-09-06", 11},
        {ReportingPeriodResolver::resolve(noonOf(2024, 3, 31), ReportingPeriodType::week), 7, "2024-03-25", "2024-03-31", 0},
    };
    // Berlin changes its clocks on 31 March and 27 October 2024, both inside grids tested here.
    // Stepping by 24 local hours could repeat or skip a date there.
    for (const char *zone : {"UTC", "Europe/Berlin", "America/Sao_Paulo"}) {
        const testsupport::MachineZone machineZone(zone);
        for (const GridCase &c : cases) {
            SCOPED_TRACE(std::string(zone) + " " + c.period.key.toStdString());
            const QList<AssemblyPlanMonthGridCell> cells = AssemblyPlanMonthGridBuilder::buildCells(c.period);
            ASSERT_EQ(cells.size(), c.cells);
            EXPECT_EQ(cells.first().dateKey, QLatin1String(c.first));
            EXPECT_EQ(cells.last().dateKey, QLatin1String(c.last));
            EXPECT_EQ(std::count_if(cells.cbegin(), cells.cend(), [](const auto &cell) { return !cell.isInPeriod; }), c.outside);
            // Neighbouring keys must be exactly one day apart, which rules out a repeated or
            // skipped day that the count and the two ends could hide.
            for (qsizetype i = 1; i < cells.size(); ++i)
                EXPECT_EQ(AssemblyPlanDateCodec::dayOffset(cells.at(i - 1).dateKey, cells.at(i).dateKey), 1);
        }
    }
    const auto march = AssemblyPlanMonthGridBuilder::buildCells(monthOf(2024, 3));
    // The grid opens with 26 to 29 February, so index 3 is the leap day and index 4 the first day
    // of the month.
    EXPECT_FALSE(march.at(3).isInPeriod);
    EXPECT_TRUE(march.at(4).isInPeriod);
    EXPECT_EQ(march.at(4).dateKey, QStringLiteral("2024-03-01"));
}

TEST(AssemblyPlanReorderTest, PlacesItemsWhereTheyWereDroppedWithCompletedOrdersLast)
{
    const QString day = QStringLiteral("2024-04-10");
    const AssemblyPlanItem first = AssemblyPlanOrderItem{orderOn(QStringLiteral("first"), {day}, 1)};
    const AssemblyPlanItem second = AssemblyPlanReservationItem{reservationOn(QStringLiteral("second"), day, AssemblyReservationType::placeholder, 2)};
    const AssemblyPlanItem third = AssemblyPlanOrderItem{orderOn(QStringLiteral("third"), {day}, 3)};
    const AssemblyPlanItem done = AssemblyPlanOrderItem{completed(orderOn(QStringLiteral("done"), {day}, 0))};
    // Planned for another day and absent from both lists below, so placing it is an insertion and
    // not a move.
    const AssemblyPlanItem stranger = AssemblyPlanOrderItem{orderOn(QStringLiteral("stranger"), {QStringLiteral("2024-04-11")}, 9)};
    const QList<AssemblyPlanItem> three{first, second, third};
    const QList<AssemblyPlanItem> withDone{first, second, done};

    struct PlaceCase {
        // Both references point at the locals above, so the table must not outlive them.
        const AssemblyPlanItem &item;
        const QList<AssemblyPlanItem> &items;
        qsizetype target;
        QStringList expected;
    };
    // The target is an insertion index in the list before the item is taken out. Moving first to 2
    // removes it from index 0, which shifts the gap to 1 and gives second, first, third. Targets
    // outside the list are clamped, and a completed order stays last whatever the target.
    const PlaceCase cases[] = {
        {first, three, 2, {"second", "first", "third"}},
        {first, three, 3, {"second", "third", "first"}},
        {third, three, 0, {"third", "first", "second"}},
        {second, three, -4, {"second", "first", "third"}},
        {stranger, three, 1, {"first", "stranger", "second", "third"}},
        {stranger, withDone, 10, {"first", "second", "stranger", "done"}},
        {done, withDone, 0, {"first", "second", "done"}},
    };
    for (const PlaceCase &c : cases) {
        SCOPED_TRACE(c.item.id().toStdString() + " to " + std::to_string(c.target));
        EXPECT_EQ(idsOf(AssemblyPlanReorder::placeItem(c.item, c.items, c.target)), c.expected);
    }

    struct SlotCase {
        qsizetype current;
        qsizetype slot;
        qsizetype count;
        qsizetype expected;
    };
    // A drop onto a later slot needs one more than the slot, because removing the item shifts the
    // rest down: from 0 to slot 2 gives 3. A current index of -1 means the item comes from outside
    // the day, so nothing shifts. Results are held between 0 and the count, so from 2 to slot 3
    // gives 3 and not 4.
    const SlotCase slotCases[] = {{0, 2, 3, 3}, {-1, 2, 3, 2}, {2, 0, 3, 0}, {1, 1, 3, 1}, {2, 3, 3, 3}, {-1, 7, 3, 3}, {-1, -2, 3, 0}};
    for (const SlotCase &c : slotCases) {
        EXPECT_EQ(AssemblyPlanReorder::resolveInsertIndex(c.current, c.slot, c.count), c.expected)
            << c.current << " " << c.slot << " " << c.count;
    }
    // Every drop within a day lands the item on the slot it was dropped on.
    for (qsizetype from = 0; from < 3; ++from) {
        for (qsizetype slot = 0; slot < 3; ++slot) {
            // Both functions must agree on the shift. From 0 to slot 2, the index resolves to 3,
            // and placing there leaves the item at index 2.
            const auto placed = AssemblyPlanReorder::placeItem(three.at(from), three,
                AssemblyPlanReorder::resolveInsertIndex(from, slot, three.size()));
            EXPECT_EQ(placed.at(slot).id(), three.at(from).id()) << from << " to " << slot;
        }
    }

    // Index 1 is where second already stands, so this drop changes nothing and a caller can
    // recognise it as such.
    EXPECT_TRUE(AssemblyPlanReorder::sameOrder(three, AssemblyPlanReorder::placeItem(second, three, 1)));
    EXPECT_FALSE(AssemblyPlanReorder::sameOrder(three, AssemblyPlanReorder::placeItem(second, three, 0)));
    // A list that is only the beginning of the other does not have the same order.
    EXPECT_FALSE(AssemblyPlanReorder::sameOrder(three, withDone.mid(0, 2)));
}

} // namespace
