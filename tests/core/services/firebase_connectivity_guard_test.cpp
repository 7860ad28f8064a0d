/*
 * Exercises the guard that stands before back-end calls: it lets a call through on a recent
 * success, or else runs a check and throws when that fails. The tests drive it through
 * guardedCall() and count probe events to tell a remembered success from a fresh check. The
 * outcome is also read from the NetworkController singleton, which holds the block state and the
 * failure reason.
 */
#include "core/services/firebase_connectivity_blocked_exception.h"
#include "tests/core/support/connectivity_fixture.h"
#include "tests/core/support/task_result.h"

using namespace core;

namespace {

using namespace std::chrono_literals;

class FirebaseConnectivityGuardTest : public ConnectivityFixture {
protected:
    // Runs one guarded call to its end; true when it was let through.
    bool guardedCall()
    {
        auto task = FirebaseConnectivityGuard::requireAccess();
        // 30000 steps are 30 s of simulated time, more than the 19 s that three probes of 6 s and
        // two pauses of 0.5 s need.
        for (int step = 0; step < 30000 && !task.isReady(); ++step)
            clock->advance(1ms);
        EXPECT_TRUE(task.isReady());
        // Just the blocked exception becomes false; another type escapes and fails the test.
        try {
            resultOf(task);
            return true;
        } catch (const FirebaseConnectivityBlockedException &) {
            return false;
        }
    }
};

TEST_F(FirebaseConnectivityGuardTest, ASuccessfulCheckIsTrustedFor180Seconds)
{
    useBackEnd();
    EXPECT_TRUE(guardedCall());
    EXPECT_EQ(countEvents(QStringLiteral("probe")), 1);

    clock->advance(179s);
    EXPECT_TRUE(guardedCall());
    EXPECT_EQ(countEvents(QStringLiteral("probe")), 1) << "a call at 179 s must not probe";

    // Now 181 s after the first success. The call at 179 s did not extend the trust, or this one
    // would find it 2 s old and pass without a probe.
    clock->advance(2s);
    EXPECT_TRUE(guardedCall());
    EXPECT_EQ(countEvents(QStringLiteral("probe")), 2) << "a call at 181 s must probe again";
}

TEST_F(FirebaseConnectivityGuardTest, AnUnreachableBackEndBlocksAndForgetsTheLastSuccess)
{
    useBackEnd();
    EXPECT_TRUE(guardedCall());
    // Lets the trust run out; within the 180 s the unplugged network would go unnoticed.
    clock->advance(181s);
    channel->unplug();

    EXPECT_FALSE(guardedCall());
    NetworkController &network = NetworkController::instance();
    EXPECT_TRUE(network.isBlocked());
    EXPECT_FALSE(network.isFirebaseReachable());
    EXPECT_EQ(network.failureReason(), ConnectivityFailureReason::noDeviceNetwork);
    EXPECT_EQ(network.blockedTitleKey(), QStringLiteral("connectivity_no_network_title"));
    EXPECT_EQ(network.blockedMessageKey(), QStringLiteral("connectivity_no_network_message"));

    // Back online a moment later: the old success no longer counts, so the call checks anew.
    channel->plugIn();
    probeAnswer = QStringLiteral("unavailable");
    EXPECT_FALSE(guardedCall());
    EXPECT_EQ(network.failureReason(), ConnectivityFailureReason::firebaseUnreachable);
    probeAnswer = QStringLiteral("ok");
    EXPECT_TRUE(guardedCall());
    // 1 for the first success, 0 while unplugged, 3 for the unavailable back end and 1 for the
    // last call.
    EXPECT_EQ(countEvents(QStringLiteral("probe")), 5);
}

TEST_F(FirebaseConnectivityGuardTest, TheLocalOnlyModeNeverProbesNorBlocks)
{
    channel->unplug();
    lookupAnswer = QStringLiteral("none");
    EXPECT_TRUE(guardedCall());
    EXPECT_TRUE(events.isEmpty());
    EXPECT_FALSE(NetworkController::instance().isBlocked());
    EXPECT_TRUE(resultOf(FirebaseReachabilityService::isReachable()));
}

TEST_F(FirebaseConnectivityGuardTest, AVerificationRecordedElsewhereLetsCallsThrough)
{
    useBackEnd();
    channel->unplug();
    FirebaseConnectivityGuard::cacheVerifiedAccess();
    EXPECT_TRUE(guardedCall());
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(FirebaseConnectivityGuardTest, AForgottenVerificationMakesTheNextCallCheckAgain)
{
    useBackEnd();
    EXPECT_TRUE(guardedCall());
    FirebaseConnectivityGuard::forgetVerifiedAccess();
    EXPECT_TRUE(guardedCall());
    EXPECT_EQ(countEvents(QStringLiteral("probe")), 2) << "a forgotten success must not be trusted";

    channel->unplug();
    // Needed because the call above was recorded as a success and would still let this one
    // through.
    FirebaseConnectivityGuard::forgetVerifiedAccess();
    EXPECT_FALSE(guardedCall());
}

} // namespace
