/*
 * Checks how assembly days are written as text keys and stored as timestamps, which days an order
 * occupies, and how the order list is sorted. The codec translates between yyyy-MM-dd keys,
 * calendar dates and UTC instants, where a day is stored as its midnight in Istanbul. The
 * occupancy rules build on it: an order keeps its first day as a timestamp and a list of keys only
 * when it covers several days. The tests mostly plan orders through applyDateKeys and read them
 * back, and write the fields directly where they need a state it would not produce.
 */
#include "core/utils/format_exception.h"
#include "features/orders/domain/rules/assembly_plan_date_codec.h"
#include "features/orders/domain/rules/order_assembly_occupancy.h"
#include "features/orders/list/order_list_sort.h"
#include "tests/features/orders/order_fixtures.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>


using namespace orderfixtures;

namespace {

using Codec = AssemblyPlanDateCodec;
using Occupancy = OrderAssemblyOccupancy;

// The text needs its trailing Z: without an offset Qt reads an ISO date as local time, and the
// results would depend on the machine's time zone.
cloud::Timestamp utc(const char *iso)
{
    return cloud::Timestamp::fromDateTime(QDateTime::fromString(QLatin1String(iso), Qt::ISODate));
}

QStringList keys(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *text : texts)
        list << QLatin1String(text);
    return list;
}

// Plans the order through the real rule, so sorting, the first day and the time stamps are set
// just as the code under test sets them.
Order plannedOn(const QStringList &days)
{
    return Occupancy::applyDateKeys(plainOrder(), days, at(), QStringLiteral("planner-1"));
}

TEST(AssemblyDaysTest, DaysAreIstanbulDaysWhateverTheMachineZone)
{
    // Istanbul is three hours ahead of UTC on these dates, so its day changes at 21:00 UTC. One
    // second earlier still belongs to 31 March, and the last pair also crosses the year.
    const std::pair<const char *, const char *> dayOf[] = {
        {"2024-03-31T20:59:59Z", "2024-03-31"},
        {"2024-03-31T21:00:00Z", "2024-04-01"},
        {"2024-12-31T21:00:00Z", "2025-01-01"},
    };
    for (const auto &[instant, key] : dayOf)
        EXPECT_EQ(Codec::dateKeyFromUtc(utc(instant)), QLatin1String(key)) << instant;
    EXPECT_EQ(Codec::storageUtcFromDateKey(QStringLiteral("2024-04-01")), utc("2024-03-31T21:00:00Z"));
    EXPECT_EQ(Codec::dateKeyFromUtc(Codec::storageUtcFromDateKey(QStringLiteral("2024-04-01"))), QStringLiteral("2024-04-01"));
    // The first instant, the afternoon and the last second of 6 May in Istanbul all lead to the
    // same stored value, the start of that day.
    for (const char *instant : {"2024-05-05T21:00:00Z", "2024-05-06T12:00:00Z", "2024-05-06T20:59:59Z"})
        EXPECT_EQ(Codec::storageUtcFromAssemblyDate(utc(instant)), utc("2024-05-05T21:00:00Z")) << instant;

    // A key is a real day of the codec's years in the ten-character form, or it is refused:
    // nothing rolls over, and no key takes a loop far out of the calendar.
    EXPECT_EQ(Codec::fromDateKey(QStringLiteral("2000-01-01")), QDate(2000, 1, 1));
    // Both ends of the range are valid, while the days next to them, 1999-12-31 and 2200-01-01,
    // are in the refused list below.
    EXPECT_EQ(Codec::fromDateKey(QStringLiteral("2199-12-31")), QDate(2199, 12, 31));
    EXPECT_EQ(Codec::fromDateKey(QStringLiteral("2024-02-29")), QDate(2024, 2, 29));
    // The list covers wrong separators, missing zeros, days that do not exist, years out of range,
    // spaces and trailing text. Two entries are ten characters long and still refused: one starts
    // with a plus sign, the other contains a full-width 6, which is a digit to Unicode but not an
    // ASCII one.
    for (const char *bad : {"2024/02/01", "2024-01", "", "zzz", "2024-6-2", "2024-1-5", "2024-06-31", "2023-02-29", "2024-02-30",
                            "2024-13-01", "2024-00-10", "2024-06-00", "9999-99-99", "0000-06-15", "1999-12-31", "2200-01-01",
                            " 2024-06-01", "2024-06-01 ", "+024-06-01", "2024-0６-01", "2024-06-01T00"}) {
        // UTF-8 is needed for the full-width digit, which Latin-1 could not represent.
        const QString key = QString::fromUtf8(bad);
        EXPECT_FALSE(Codec::isDateKey(key)) << bad;
        try {
            Codec::fromDateKey(key);
            ADD_FAILURE() << "accepted " << bad;
        } catch (const core::FormatException &error) {
            // The refused key is repeated unchanged in the message, including its spaces.
            EXPECT_EQ(error.message(), QStringLiteral("Invalid assembly plan date key: ") + key);
        }
    }
    EXPECT_THROW(Codec::dateKeysBetween(QStringLiteral("0000-06-15"), QStringLiteral("2024-06-20")), core::FormatException);
    EXPECT_THROW(Codec::storageUtcFromDateKey(QStringLiteral("9999-99-99")), core::FormatException);

    // Writing a key from a calendar date does not check the range of years. It pads the year to
    // four digits, whereas the display format below leaves 999 as it is.
    EXPECT_EQ(Codec::dateKeyFromCalendarDate(QDate(999, 1, 1)), QStringLiteral("0999-01-01"));
    EXPECT_EQ(Codec::formatAssemblyDate(cloud::Timestamp::fromDateTime(QDateTime(QDate(999, 1, 1), QTime(12, 0), Qt::UTC)),
                                        QStringLiteral("tr")),
              QStringLiteral("01.01.999"));
    EXPECT_EQ(Codec::formatAssemblyDate(Codec::storageUtcFromDateKey(QStringLiteral("2024-05-06")), QStringLiteral("en")),
              QStringLiteral("05/06/2024"));
    // Both ends count: 30 and 31 December, 1 and 2 January make four days. A reversed range is
    // empty and does not throw.
    EXPECT_EQ(Codec::dateKeysBetween(QStringLiteral("2024-12-30"), QStringLiteral("2025-01-02")).size(), 4);
    EXPECT_EQ(Codec::dateKeysBetween(QStringLiteral("2024-12-30"), QStringLiteral("2024-12-30")).size(), 1);
    EXPECT_TRUE(Codec::dateKeysBetween(QStringLiteral("2024-12-30"), QStringLiteral("2024-12-29")).isEmpty());
    // The offset is signed and counts real days: 2024 has a 29 February, so it is two days from
    // the 28th to 1 March.
    EXPECT_EQ(Codec::dayOffset(QStringLiteral("2024-02-28"), QStringLiteral("2024-03-01")), 2);
    EXPECT_EQ(Codec::dayOffset(QStringLiteral("2024-03-01"), QStringLiteral("2024-02-28")), -2);
    EXPECT_TRUE(Codec::isWeekendDateKey(QStringLiteral("2024-06-08")));
    EXPECT_FALSE(Codec::isWeekendDateKey(QStringLiteral("2024-06-10")));
}

TEST(AssemblyDaysTest, AnOrderOccupiesItsDateAndItsKeys)
{
    // The days are passed out of order. The earliest becomes the planned date and the list is
    // stored sorted.
    const Order threeDays = plannedOn(keys({"2024-05-08", "2024-05-06", "2024-05-07"}));
    EXPECT_EQ(threeDays.plannedAssemblyDate, utc("2024-05-05T21:00:00Z"));
    EXPECT_EQ(threeDays.plannedAssemblyDateKeys, keys({"2024-05-06", "2024-05-07", "2024-05-08"}));
    EXPECT_EQ(threeDays.plannedAssemblyDateAssignedAt, at());
    EXPECT_EQ(threeDays.assemblyPlanSortAt, at());
    // Consecutive days read as a range with a dash. The order with a gap further down lists its
    // days separated by a comma, so the free day between them is not hidden.
    EXPECT_EQ(Occupancy::rangeLabel(threeDays, QStringLiteral("en")), QStringLiteral("05/06/2024 – 05/08/2024"));
    EXPECT_EQ(Occupancy::rangeLabel(threeDays, QStringLiteral("tr")), QStringLiteral("06.05.2024 – 08.05.2024"));
    EXPECT_TRUE(Occupancy::dayCountLabel(threeDays).has_value());

    // Moving the anchor moves the whole block.
    const QStringList moved = Occupancy::shiftKeys(Occupancy::dateKeys(threeDays), *Occupancy::anchorDateKey(threeDays),
                                                   QStringLiteral("2024-05-20"));
    EXPECT_EQ(moved, keys({"2024-05-20", "2024-05-21", "2024-05-22"}));
    // The shift is a number of days applied to each key: from 30 January to 28 February it is 29,
    // so 31 January becomes 29 February and the block stays together.
    EXPECT_EQ(Occupancy::shiftKeys(keys({"2024-01-30", "2024-01-31"}), QStringLiteral("2024-01-30"), QStringLiteral("2024-02-28")),
              keys({"2024-02-28", "2024-02-29"}));

    const Order gap = plannedOn(keys({"2024-05-06", "2024-05-08"}));
    EXPECT_EQ(Occupancy::rangeLabel(gap, QStringLiteral("tr")), QStringLiteral("06.05.2024, 08.05.2024"));

    const Order oneDay = plannedOn(keys({"2024-05-06"}));
    // For a single day the timestamp says everything, so the key list stays empty. Code that needs
    // the days must ask dateKeys and not read the field.
    EXPECT_TRUE(oneDay.plannedAssemblyDateKeys.isEmpty());
    EXPECT_EQ(Occupancy::dateKeys(oneDay), keys({"2024-05-06"}));
    EXPECT_EQ(Occupancy::dayCountLabel(oneDay), std::nullopt);
    EXPECT_FALSE(Occupancy::isMultiDay(oneDay));

    // If planned date and list disagree, both count: 10 May is added to the three stored days.
    Order keysWithoutAnchor = threeDays;
    keysWithoutAnchor.plannedAssemblyDate = Codec::storageUtcFromDateKey(QStringLiteral("2024-05-10"));
    EXPECT_EQ(Occupancy::dateKeys(keysWithoutAnchor), keys({"2024-05-06", "2024-05-07", "2024-05-08", "2024-05-10"}));
    // Keys without a planned date occupy nothing; the timestamp decides whether an order is
    // planned at all.
    Order keysOnly = plainOrder();
    keysOnly.plannedAssemblyDateKeys = keys({"2024-05-06", "2024-05-07"});
    EXPECT_TRUE(Occupancy::dateKeys(keysOnly).isEmpty());

    // An empty list removes the plan completely. The user who clears it is not recorded as the
    // planner, and the sort time goes too, so nothing of the old plan remains.
    const Order cleared = Occupancy::applyDateKeys(threeDays, {}, at(1), QStringLiteral("planner-2"));
    EXPECT_EQ(cleared.plannedAssemblyDate, std::nullopt);
    EXPECT_TRUE(cleared.plannedAssemblyDateKeys.isEmpty());
    EXPECT_EQ(cleared.plannedAssemblyDateAssignedAt, std::nullopt);
    EXPECT_EQ(cleared.plannedAssemblyDateAssignedByUserId, std::nullopt);
    EXPECT_EQ(cleared.assemblyPlanSortAt, std::nullopt);
}

// An order stored with keys the codec refuses (older data, or a client from before the back end
// checked them) occupies the days it can read, and says which it cannot.
TEST(AssemblyDaysTest, KeysTheCodecRefusesNameNoDay)
{
    Order order = plannedOn(keys({"2024-05-06", "2024-05-07"}));
    // Assigned directly, because this mixed list stands for stored data and must not pass through
    // applyDateKeys.
    order.plannedAssemblyDateKeys = keys({"2024-05-07", "zzz", "2024-6-2", "2024-06-31", "9999-99-99", "2024-05-06"});
    EXPECT_EQ(Occupancy::dateKeys(order), keys({"2024-05-06", "2024-05-07"}));
    // The unreadable keys keep their stored order and spelling, while the readable days come back
    // sorted.
    EXPECT_EQ(Occupancy::unreadableDateKeys(order), keys({"zzz", "2024-6-2", "2024-06-31", "9999-99-99"}));
    EXPECT_EQ(Occupancy::rangeLabel(order, QStringLiteral("tr")), QStringLiteral("06.05.2024 – 07.05.2024"));

    // A planned date outside the codec's years names no day either.
    Order farOff = plainOrder();
    farOff.plannedAssemblyDate = cloud::Timestamp::fromDateTime(QDateTime(QDate(9999, 1, 1), QTime(0, 0), Qt::UTC));
    EXPECT_TRUE(Occupancy::dateKeys(farOff).isEmpty());
    // The stored value is a timestamp, so the day is reported as the key it would have had, and
    // the label stays empty.
    EXPECT_EQ(Occupancy::unreadableDateKeys(farOff), keys({"9999-01-01"}));
    EXPECT_EQ(Occupancy::rangeLabel(farOff, QStringLiteral("en")), QString());
    EXPECT_TRUE(Occupancy::unreadableDateKeys(plainOrder()).isEmpty());
}

TEST(AssemblyDaysTest, PickedDaysAreNormalisedAndLimited)
{
    // Order and repetition do not matter: sorted and without the duplicate these are 28 and 29
    // February and 1 March. The next pair lacks the leap day and is therefore not consecutive.
    EXPECT_TRUE(Occupancy::isConsecutive(keys({"2024-03-01", "2024-02-29", "2024-02-28", "2024-02-29"})));
    EXPECT_FALSE(Occupancy::isConsecutive(keys({"2024-02-28", "2024-03-01"})));
    // Twice the same day is one day, and a single day is stored without a key list.
    EXPECT_TRUE(Occupancy::persistKeys(keys({"2024-05-06", "2024-05-06"})).isEmpty());
    EXPECT_EQ(Occupancy::persistKeys(keys({"2024-05-07", "2024-05-06"})), keys({"2024-05-06", "2024-05-07"}));

    const QStringList current = keys({"2024-05-07", "2024-05-06"});
    const QStringList fourteen = Codec::dateKeysBetween(QStringLiteral("2024-06-01"), QStringLiteral("2024-06-14"));
    const QStringList fifteen = Codec::dateKeysBetween(QStringLiteral("2024-06-01"), QStringLiteral("2024-06-15"));
    EXPECT_EQ(Occupancy::clampPickerKeys(current, fourteen), fourteen);
    // Fourteen days are the limit. A longer choice is rejected as a whole and the current days are
    // kept, sorted; it is not cut down to the first fourteen. An empty choice keeps them as well.
    EXPECT_EQ(Occupancy::clampPickerKeys(current, fifteen), Occupancy::normalized(current));
    EXPECT_EQ(Occupancy::clampPickerKeys(current, {}), Occupancy::normalized(current));
}

TEST(OrderListSortTest, NewestFirstAndTiesByWorkOrderThenUnitThenId)
{
    // The second argument moves the creation time relative to the common base, so orders with 0
    // tie and the further criteria decide.
    auto order = [](const char *id, qint64 micros, std::optional<qint64> workOrder, qint64 unit = 1) {
        Order o = plainOrder(QLatin1String(id));
        o.createdAt = at(micros);
        o.workOrderNumber = workOrder;
        o.sourceOfferUnitIndex = unit;
        return o;
    };
    // Creation time comes first, so "new" leads and "old" is last despite its high work order
    // number. Among the ties 3002 precedes 3001, unit 3 precedes unit 1, and orders without a
    // number follow, with "b" before "a". The input has "a" first, so leaving ties in their given
    // order would fail.
    const QList<Order> sorted = OrderListSort::sortOrdersForDisplay({
        order("a", 0, std::nullopt),
        order("old", -1, 3999),
        order("b", 0, std::nullopt),
        order("w3001-u1", 0, 3001, 1),
        order("w3001-u3", 0, 3001, 3),
        order("w3002", 0, 3002),
        order("new", 1, std::nullopt),
    });
    QStringList ids;
    for (const Order &o : sorted)
        ids << o.id;
    EXPECT_EQ(ids, keys({"new", "w3002", "w3001-u3", "w3001-u1", "b", "a", "old"}));
}

} // namespace
