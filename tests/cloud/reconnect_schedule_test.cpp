#include "cloud/remote/reconnect_schedule.h"
#include "cloud/remote/wire_protocol.h"

#include <gtest/gtest.h>

#include <vector>

using cloud::ReconnectSchedule;

namespace {

std::vector<qint64> delays(ReconnectSchedule &schedule, int count)
{
    std::vector<qint64> out;
    for (int i = 0; i < count; ++i)
        out.push_back(schedule.nextDelayMs());
    return out;
}

// With the random part fixed, the schedule is exact: at once, then doubling to the cap, each
// delay kept between half and all of its length.
TEST(ReconnectScheduleTest, AtOnceThenDoublingToTheCapWithinTheJitterBounds)
{
    struct Case {
        const char *name;
        double random;
        std::vector<qint64> expected;
    };
    const std::vector<Case> cases = {
        {"shortest", 0.0, {0, 100, 200, 400, 800, 1000, 1000, 1000}},
        {"middle", 0.5, {0, 150, 300, 600, 1200, 1500, 1500, 1500}},
        {"longest", 0.999999, {0, 199, 399, 799, 1599, 1999, 1999, 1999}},
        {"a random source out of range is held to the bounds", 7.0, {0, 200, 400, 800, 1600, 2000, 2000, 2000}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ReconnectSchedule schedule({200, 2000}, [&c] { return c.random; });
        EXPECT_EQ(delays(schedule, 8), c.expected);
        EXPECT_EQ(schedule.attempts(), 8);
    }
}

TEST(ReconnectScheduleTest, ASuccessfulConnectionStartsOverAtOnce)
{
    ReconnectSchedule schedule({200, 2000}, [] { return 0.0; });
    delays(schedule, 20);
    schedule.reset();
    EXPECT_EQ(delays(schedule, 3), (std::vector<qint64>{0, 100, 200}));
}

// The production limits: however long the server stays away, no computer waits more than the
// cap between two attempts, and however many fail, the doubling never overflows.
TEST(ReconnectScheduleTest, TheDefaultScheduleNeverWaitsLongerThanItsCap)
{
    ReconnectSchedule schedule;
    qint64 longest = 0;
    for (int i = 0; i < 10000; ++i) {
        const qint64 delay = schedule.nextDelayMs();
        ASSERT_GE(delay, 0);
        longest = std::max(longest, delay);
    }
    EXPECT_LE(longest, cloud::wire::kReconnectMaxMs);
    EXPECT_GE(longest, cloud::wire::kReconnectMaxMs / 2);
}

} // namespace
