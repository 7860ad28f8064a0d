/*
 * Tests starting the back end against a fake platform and a clock that moves only when told to.
 * FirebaseBootstrap asks the fixture whether an app exists and otherwise awaits initializeApp(),
 * which hangs until the test completes the pending completer or fails it. The outcomes covered are
 * a timeout, a failure followed by a retry, and an app that was there already. A failed start
 * leaves a StartFailure and one warning; a successful one clears the failure.
 */
#include "cloud/back_end_exception.h"
#include "cloud/deployment_settings.h"
#include "core/firebase/firebase_bootstrap.h"
#include "tests/core/support/log_capture.h"
#include "tests/core/support/manual_clock.h"
#include "tests/core/support/task_result.h"

#include <gtest/gtest.h>

using namespace core;

namespace {

using namespace std::chrono_literals;

const QString kTimeoutLine = QStringLiteral("Firebase initialization timed out; running in local-only mode.");

// A default app whose initialisation the test finishes (or fails) by hand.
class FirebaseBootstrapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The clock is replaced before anything is started, so that the timeout is measured on it
        // and no test waits in real time.
        AppClock::setInstanceForTesting(clock);
        FirebaseBootstrap::resetForTesting();
        FirebaseBootstrap::setPlatformForTesting(FirebaseBootstrap::Platform{
            [this] { return appExists; },
            [this]() -> QCoro::Task<void> { return initializeApp(); }});
    }
    void TearDown() override
    {
        FirebaseBootstrap::resetForTesting();
        AppClock::setInstanceForTesting(nullptr);
    }

    // Each call installs a new completer for the test to finish. When it is completed with an
    // error, co_await throws and appExists stays false.
    QCoro::Task<void> initializeApp()
    {
        ++initializations;
        pending = Completer<void>();
        // The coroutine awaits its own copy, which completes together with pending. A later call
        // can then replace pending without disturbing this wait.
        Completer<void> mine = pending;
        co_await mine;
        appExists = true;
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    bool appExists = false;
    int initializations = 0;
    Completer<void> pending;
};

TEST_F(FirebaseBootstrapTest, AnInitializationThatTakesLongerThan15SecondsMeansLocalOnly)
{
    LogCapture log;
    auto task = FirebaseBootstrap::initialize();
    // One millisecond short of the limit the task must still be waiting; the next step reaches
    // 15000 ms exactly, which already counts as too long.
    clock->advance(14999ms);
    EXPECT_FALSE(task.isReady());
    clock->advance(1ms);

    ASSERT_TRUE(task.isReady());
    // The task ends normally: a timeout is reported through startFailure(), not thrown at the
    // caller.
    resultOf(task);
    EXPECT_FALSE(FirebaseBootstrap::isInitialized()) << "running out of time is the local-only mode";
    EXPECT_EQ(log.captured().first(), kTimeoutLine);
    // Not in silence: what the start waited for is named, on the screen and on standard error.
    ASSERT_TRUE(FirebaseBootstrap::startFailure());
    const FirebaseBootstrap::StartFailure failure = *FirebaseBootstrap::startFailure();
    EXPECT_EQ(failure.messageKey, QStringLiteral("startup_error_database_timed_out"));
    EXPECT_EQ(failure.file, cloud::DeploymentSettings::current().databasePath);
    ASSERT_EQ(log.warnings().size(), 1);
    EXPECT_TRUE(log.warnings().first().contains(failure.file));

    // Finishing late changes nothing for this run.
    pending.complete();
    // The late completion lets initializeApp() set appExists to true, so the result must not be
    // derived from the platform's answer alone.
    EXPECT_FALSE(FirebaseBootstrap::isInitialized());
}

TEST_F(FirebaseBootstrapTest, AnotherCallTriesAgainOnlyAfterAFailure)
{
    LogCapture log;
    auto first = FirebaseBootstrap::initialize();
    pending.completeWithError(std::make_exception_ptr(
        cloud::BackEndException(QStringLiteral("back_end"), QStringLiteral("unavailable"),
                                 QStringLiteral("store cannot be opened"))));
    ASSERT_TRUE(first.isReady());
    EXPECT_FALSE(FirebaseBootstrap::isInitialized());
    // Never a silent fall-back: the reason goes to standard error and is kept for the splash, in
    // the back end's own words (it is not the database file that failed).
    ASSERT_EQ(log.warnings().size(), 1);
    EXPECT_TRUE(log.warnings().first().contains(QStringLiteral("store cannot be opened")));
    ASSERT_TRUE(FirebaseBootstrap::startFailure());
    EXPECT_EQ(FirebaseBootstrap::startFailure()->messageKey, QStringLiteral("startup_error_back_end"));
    EXPECT_EQ(FirebaseBootstrap::startFailure()->reason, QStringLiteral("store cannot be opened"));

    // The first attempt ended in failure, so this call starts a second one with a new completer.
    auto second = FirebaseBootstrap::initialize();
    // Three seconds is well inside the limit, so a slow start still succeeds.
    clock->advance(3s);
    pending.complete();
    ASSERT_TRUE(second.isReady());
    EXPECT_TRUE(FirebaseBootstrap::isInitialized());
    // Success removes the failure kept from the first attempt, so nothing outdated is left to
    // display.
    EXPECT_FALSE(FirebaseBootstrap::startFailure());

    resultOf(FirebaseBootstrap::initialize());
    // The third call found everything initialized and did not ask the platform again: one failed
    // attempt plus one successful one makes 2.
    EXPECT_EQ(initializations, 2);
}

TEST_F(FirebaseBootstrapTest, AnExistingAppIsTakenAsItIs)
{
    appExists = true;
    resultOf(FirebaseBootstrap::initialize());
    EXPECT_TRUE(FirebaseBootstrap::isInitialized());
    // The existing app is used without a call to initializeApp(), where a wait would never end
    // because nobody completes it here.
    EXPECT_EQ(initializations, 0);
}

} // namespace
