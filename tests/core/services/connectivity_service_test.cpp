/*
 * Tests the connectivity check, its startup variant and the exchange-rate question on a clock the
 * tests move by hand. The fixture scripts the outcome: channel decides whether there is a device
 * network, probeAnswer what the back end replies, lookupAnswer whether the public host resolves.
 * What the service tries is noted in events with the clock's milliseconds, as in probe@500. A test
 * picks mode and answers, starts the task, advances the clock and compares the result with the
 * recorded attempts. The last two tests bring in a real back end and the system resolver instead.
 */
#include "core/services/network_service.h"
#include "tests/core/support/connectivity_fixture.h"
#include "tests/core/support/log_capture.h"
#include "tests/core/support/task_result.h"
#include "tests/core/support/temporary_back_end.h"

using namespace core;

namespace {

using namespace std::chrono_literals;

class ConnectivityServiceTest : public ConnectivityFixture {
protected:
    // Runs a check to its end, moving the clock as far as needed.
    ConnectivityCheckResult finish(QCoro::Task<ConnectivityCheckResult> task,
                                   std::chrono::milliseconds limit = 60s)
    {
        // Counts simulated time, so a task that is ready at once costs no step. The default limit
        // leaves room for the slowest row below: three hanging probes of 6 s with two pauses of
        // 0.5 s take 19 s of the 60.
        for (auto passed = 0ms; !task.isReady() && passed < limit; passed += 1ms)
            clock->advance(1ms);
        EXPECT_TRUE(task.isReady());
        return resultOf(task);
    }
};

// Rows are filled by position, and the three neighbouring bools would swap without a compiler
// error.
struct CheckRow {
    const char *name;
    bool backEnd;        // remote mode
    bool requireFirebase;
    bool network;
    const char *probe;
    const char *lookup;
    ConnectivityCheckResult expected;
    int probes;
    int lookups;
};

TEST_F(ConnectivityServiceTest, CheckResultsByNetworkBackEndAndPublicHost)
{
    const auto allClear = ConnectivityCheckResult::allClear();
    const auto noNetwork = ConnectivityCheckResult::noDeviceNetwork();
    const auto unreachable = ConnectivityCheckResult::firebaseUnreachable();
    const auto noInternet = ConnectivityCheckResult::noInternet();
    // In the rows where the back end decides, the look-up is set against the expected result, so
    // an outcome taken from the wrong source shows. A refusal still proves that the back end
    // answered and ends the check after one probe; the transient codes and a hang use up three.
    const CheckRow rows[] = {
        {"cable unplugged, remote", true, true, false, "ok", "ok", noNetwork, 0, 0},
        {"cable unplugged, local-only", false, true, false, "ok", "ok", noNetwork, 0, 0},
        {"back end answers", true, true, true, "ok", "none", allClear, 1, 0},
        {"rules refuse the read", true, true, true, "permission-denied", "none", allClear, 1, 0},
        {"unauthenticated read", true, true, true, "unauthenticated", "none", allClear, 1, 0},
        {"back end unavailable", true, true, true, "unavailable", "ok", unreachable, 3, 0},
        {"back end too slow", true, true, true, "deadline-exceeded", "ok", unreachable, 3, 0},
        {"transaction noise", true, true, true, "aborted", "ok", unreachable, 3, 0},
        {"back end hangs", true, true, true, "hang", "ok", unreachable, 3, 0},
        {"back end not required", true, false, true, "unavailable", "ok", allClear, 0, 1},
        {"back end not required, no DNS", true, false, true, "ok", "none", noInternet, 0, 1},
        {"local-only, host resolves", false, true, true, "ok", "ok", allClear, 0, 1},
        {"local-only, host unknown", false, true, true, "ok", "none", noInternet, 0, 1},
        {"local-only, resolver hangs", false, true, true, "ok", "hang", noInternet, 0, 1},
    };
    for (const CheckRow &row : rows) {
        SCOPED_TRACE(row.name);
        // GoogleTest has already called SetUp() for this test and calls TearDown() after it, so
        // this order keeps the pairs intact. The reset also brings back local-only mode, which
        // later rows rely on after useBackEnd() in earlier ones.
        TearDown();
        SetUp();
        if (row.backEnd)
            useBackEnd();
        if (!row.network)
            channel->unplug();
        probeAnswer = QString::fromLatin1(row.probe);
        lookupAnswer = QString::fromLatin1(row.lookup);
        events.clear();

        EXPECT_EQ(finish(ConnectivityService::check(row.requireFirebase)), row.expected);
        EXPECT_EQ(countEvents(QStringLiteral("probe")), row.probes);
        EXPECT_EQ(countEvents(QStringLiteral("lookup")), row.lookups);
    }
}

TEST_F(ConnectivityServiceTest, AnUnavailableBackEndIsProbedThreeTimesHalfASecondApart)
{
    useBackEnd();
    probeAnswer = QStringLiteral("unavailable");
    LogCapture log;
    auto task = ConnectivityService::check();
    // The third probe starts after two pauses of 500 ms and fails at once, so the check ends at
    // exactly 1000 ms.
    clock->advance(999ms);
    EXPECT_FALSE(task.isReady());
    clock->advance(1ms);

    ASSERT_TRUE(task.isReady());
    EXPECT_EQ(resultOf(task), ConnectivityCheckResult::firebaseUnreachable());
    EXPECT_EQ(events, (QStringList{"enable@0", "probe@0", "enable@500", "probe@500", "enable@1000",
                                   "probe@1000"}));
    EXPECT_EQ(log.count(QStringLiteral("Firestore reachability probe: unavailable")), 3);
}

TEST_F(ConnectivityServiceTest, EachProbeAndTheHostLookUpHaveTheirOwnLimit)
{
    useBackEnd();
    probeAnswer = QStringLiteral("hang");
    LogCapture log;
    // The second argument caps the number of probes: with 2 there are two limits of 6 s and one
    // pause, 12.5 s in all, and two timeout lines in the log.
    auto probing = ConnectivityService::check(true, 2);
    clock->advance(12499ms); // 6 s + 0.5 s + 6 s
    EXPECT_FALSE(probing.isReady());
    clock->advance(1ms);
    ASSERT_TRUE(probing.isReady());
    EXPECT_EQ(resultOf(probing), ConnectivityCheckResult::firebaseUnreachable());
    EXPECT_EQ(log.count(QStringLiteral("Firestore reachability probe timed out.")), 2);

    lookupAnswer = QStringLiteral("hang");
    // False leaves the back end out, so its hanging answer no longer matters and the 5 s limit of
    // the look-up alone decides when the check ends.
    auto lookingUp = ConnectivityService::check(false);
    clock->advance(4999ms);
    EXPECT_FALSE(lookingUp.isReady());
    clock->advance(1ms);
    ASSERT_TRUE(lookingUp.isReady());
    EXPECT_EQ(resultOf(lookingUp), ConnectivityCheckResult::noInternet());
    EXPECT_EQ(lookedUpHosts, QStringList{ConnectivityService::internetProbeHost()});
}

TEST_F(ConnectivityServiceTest, StartupWaitsForANetworkThatComesUpLate)
{
    useBackEnd();
    channel->unplug();
    auto task = ConnectivityService::checkForStartup();
    clock->advance(2350ms);
    channel->setKinds({plugins::ConnectivityKind::none}); // still nothing: keep waiting
    clock->advance(1000ms);
    EXPECT_FALSE(task.isReady());
    EXPECT_TRUE(events.isEmpty());

    channel->plugIn(); // 3 s after the check started waiting
    // Nothing advances the clock after plugIn(), so the network change itself has to wake the
    // task; the remaining 5 s of the wait are not sat out.
    ASSERT_TRUE(task.isReady());
    EXPECT_EQ(resultOf(task), ConnectivityCheckResult::allClear());
    EXPECT_EQ(events, (QStringList{"enable@3350", "probe@3350"}));
}

TEST_F(ConnectivityServiceTest, StartupGivesUpAfterThreePassesWithoutANetwork)
{
    useBackEnd();
    channel->unplug();
    auto task = ConnectivityService::checkForStartup();
    // 350 ms, then three waits of 8 s with a second between them.
    clock->advance(26349ms);
    // 350 + 3 × 8000 + 2 × 1000 = 26350, so one millisecond is still missing from the third wait.
    EXPECT_FALSE(task.isReady());
    clock->advance(1ms);
    ASSERT_TRUE(task.isReady());
    EXPECT_EQ(resultOf(task), ConnectivityCheckResult::noDeviceNetwork());
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(ConnectivityServiceTest, StartupTriesAgainAfterATransientFailure)
{
    lookupAnswer = QStringLiteral("none"); // local-only: the public host decides
    auto task = ConnectivityService::checkForStartup();
    clock->advance(350ms);
    EXPECT_EQ(events, QStringList{"lookup@350"});
    // Changed before the second pass, which starts one second after the first failed, at 1350 ms.
    lookupAnswer = QStringLiteral("ok");
    clock->advance(1000ms);

    ASSERT_TRUE(task.isReady());
    EXPECT_EQ(resultOf(task), ConnectivityCheckResult::allClear());
    EXPECT_EQ(events, (QStringList{"lookup@350", "lookup@1350"}));
}

TEST_F(ConnectivityServiceTest, ExchangeRatesNeedOnlyThePublicHost)
{
    useBackEnd();
    probeAnswer = QStringLiteral("unavailable");
    EXPECT_TRUE(resultOf(NetworkService::isConnected()));
    lookupAnswer = QStringLiteral("none");
    EXPECT_FALSE(resultOf(NetworkService::isConnected()));
    EXPECT_EQ(countEvents(QStringLiteral("probe")), 0);
}

TEST_F(ConnectivityServiceTest, TheRealBackEndAnswersTheProbeEvenWhenItRefusesTheRead)
{
    TemporaryBackEnd backEnd;
    resultOf(FirebaseBootstrap::initialize());
    ASSERT_TRUE(FirebaseBootstrap::isInitialized());
    FirebaseReachabilityService::setBackendForTesting(std::nullopt);

    EXPECT_EQ(finish(ConnectivityService::check()), ConnectivityCheckResult::allClear());
    // An all-clear could also come from the public host; the absence of a look-up shows that the
    // back end gave it.
    EXPECT_EQ(countEvents(QStringLiteral("lookup")), 0);
}

TEST(HostLookUpTest, TheSystemResolverFindsTheLoopbackHost)
{
    const auto addresses =
        resultOf(ConnectivityService::hostResolver()(QStringLiteral("localhost")));
    ASSERT_FALSE(addresses.isEmpty());
    EXPECT_TRUE(addresses.first().isLoopback());
}

} // namespace
