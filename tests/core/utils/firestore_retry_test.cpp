/*
 * Checks when FirestoreRetry::run repeats a failed operation, how long it waits first and what
 * reaches its caller. A scripted operation throws one prepared failure per attempt and notes the
 * time, while a manual clock is installed as the application's clock, so waits pass only when a
 * test advances it. A test starts the task, moves the clock if it expects waits, and reads the
 * result once the task is ready.
 */
#include "core/utils/firestore_retry.h"
#include "tests/core/support/manual_clock.h"
#include "tests/core/support/task_result.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

using namespace core;

namespace {

// An operation that fails with the given outcomes, one per attempt, and then succeeds with 42.
// It records the clock's time at every attempt.
struct ScriptedOperation {
    explicit ScriptedOperation(std::vector<QString> codes)
        : failureCodes(std::move(codes))
    {
    }

    std::vector<QString> failureCodes; // "" = not a back-end failure
    std::vector<qint64> attemptTimes;
    ManualClock *clock = nullptr;

    QCoro::Task<int> attempt()
    {
        // The attempts recorded so far give this one's index, so it is read before the new time is
        // added: with two codes, indexes 0 and 1 throw and index 2 returns 42.
        const size_t index = attemptTimes.size();
        attemptTimes.push_back(clock->elapsedMilliseconds());
        if (index < failureCodes.size()) {
            if (failureCodes[index].isEmpty())
                throw std::runtime_error("not a back-end failure");
            throw cloud::BackEndException(QStringLiteral("documents"), failureCodes[index],
                                           QStringLiteral("attempt %1").arg(index + 1));
        }
        co_return 42;
    }
};

class FirestoreRetryTest : public ::testing::Test {
protected:
    void SetUp() override { AppClock::setInstanceForTesting(clock); }
    void TearDown() override { AppClock::setInstanceForTesting(nullptr); }

    // The task refers to `operation` while it runs, so the caller must keep the operation alive
    // until then.
    QCoro::Task<int> run(ScriptedOperation &operation)
    {
        operation.clock = clock.get();
        return FirestoreRetry::run([&operation] { return operation.attempt(); });
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
};

TEST_F(FirestoreRetryTest, TransientFailuresAreRetriedAfter300AndThen600Milliseconds)
{
    ScriptedOperation operation({QStringLiteral("unavailable"), QStringLiteral("unavailable")});
    auto task = run(operation);

    clock->advance(std::chrono::milliseconds(299));
    EXPECT_EQ(operation.attemptTimes.size(), 1u);
    clock->advance(std::chrono::milliseconds(1));
    EXPECT_EQ(operation.attemptTimes.size(), 2u);
    // The second wait starts at 300 ms, so 899 ms is still one short of its end at 900.
    clock->advance(std::chrono::milliseconds(599));
    EXPECT_FALSE(task.isReady());
    clock->advance(std::chrono::milliseconds(1));

    ASSERT_TRUE(task.isReady());
    EXPECT_EQ(resultOf(task), 42);
    EXPECT_EQ(operation.attemptTimes, (std::vector<qint64>{0, 300, 900}));
}

TEST_F(FirestoreRetryTest, TheThirdTransientFailureReachesTheCallerUnchanged)
{
    for (const char *code : {"unavailable", "deadline-exceeded", "resource-exhausted", "aborted"}) {
        SCOPED_TRACE(code);
        const QString failure = QString::fromLatin1(code);
        ScriptedOperation operation({failure, failure, failure});
        auto task = run(operation);
        // Past both waits (300 + 600 ms): a fourth attempt would find the script used up, return
        // 42 and reach ADD_FAILURE.
        clock->advance(std::chrono::seconds(10));

        ASSERT_TRUE(task.isReady());
        try {
            resultOf(task);
            ADD_FAILURE() << "no error";
        } catch (const cloud::BackEndException &error) {
            EXPECT_EQ(error.code(), failure);
            EXPECT_EQ(error.message(), QStringLiteral("attempt 3"));
        }
        EXPECT_EQ(operation.attemptTimes, (std::vector<qint64>{0, 300, 900}));
        // Attempt times count from the clock's start, so the next code needs a fresh clock; on the
        // old one its first attempt would read 10000 instead of 0.
        clock = std::make_shared<ManualClock>();
        AppClock::setInstanceForTesting(clock);
    }
}

TEST_F(FirestoreRetryTest, OtherFailuresAreNotRetried)
{
    for (const char *code : {"permission-denied", "not-found", "invalid-argument", ""}) {
        SCOPED_TRACE(code);
        ScriptedOperation operation({QString::fromLatin1(code)});
        auto task = run(operation);

        ASSERT_TRUE(task.isReady()) << "an immediate failure must not wait";
        // The empty code throws a std::runtime_error and the others a BackEndException, so any
        // type is accepted.
        EXPECT_ANY_THROW(resultOf(task));
        EXPECT_EQ(operation.attemptTimes.size(), 1u);
        EXPECT_EQ(clock->pendingWaits(), 0);
    }
}

} // namespace
