/*
 * Tests the work that follows a sign-in or a guest start: claiming or checking the session,
 * loading settings, the version gate, exchange rates and the network check. The fixture signs
 * accounts in, and its hooks pass sign-in and sign-out on to the shared controller, which
 * schedules an item or drops it. The steps are replaced by recorders that append to one list, so a
 * test schedules work, starts it, turns the event loop until the controller is idle and compares
 * the list with the expected order. Errors that nobody awaits are gathered in a second list.
 */
#include "core/utils/detached_task.h"
#include "features/auth/controllers/auth_post_gate_controller.h"
#include "tests/features/auth/accounts_fixture.h"

#include <QCoroSignal>
#include <QObject>

#include <stdexcept>

namespace accounts {
namespace {

// Holds a step until the test lets it go on.
class Latch : public QObject {
    Q_OBJECT

public:
    QCoro::Task<void> wait()
    {
        // A signal sent before anyone awaits it is lost, so without this flag a wait that starts
        // after release() would never end.
        if (open_)
            co_return;
        co_await qCoro(this, &Latch::released);
    }
    void release()
    {
        open_ = true;
        Q_EMIT released();
    }

Q_SIGNALS:
    void released();

private:
    bool open_ = false;
};

// Signs real accounts in against the temporary back end and runs the post-sign-in work with
// steps that record what they were asked to do.
class AuthPostGateTest : public AccountsFixture {
protected:
    void SetUp() override
    {
        AccountsFixture::SetUp();
        // The controller is reached through a shared instance, so what an earlier test left in it
        // is dropped first.
        AuthPostGateController::resetForTesting();
        AuthSessionHooks hooks = recordingHooks();
        // These two hooks join the account controller to the post-gate one: a sign-in schedules a
        // fresh item by itself and a sign-out resets the work. The tests rely on this when they
        // sign in or out.
        hooks.resetPostGateWork = [] { postGate().reset(); };
        hooks.scheduleFreshSignIn = [](const QString &uid) { postGate().scheduleFreshSignIn(uid); };
        controller().setHooks(hooks);
        postGate().setSteps(recordingSteps());
        DetachedTask::setUncaughtErrorSink([this](std::exception_ptr error) { uncaught << describe(error); });
    }

    void TearDown() override
    {
        // The sink holds a pointer to this fixture, so it must go before the fixture is destroyed.
        DetachedTask::setUncaughtErrorSink(nullptr);
        AuthPostGateController::resetForTesting();
        AccountsFixture::TearDown();
    }

    static AuthPostGateController &postGate() { return AuthPostGateController::instance(); }

    // Answers come from the fixture's fields when a step runs, so a test can change them between
    // runs without setting the steps again. The coroutine lambdas reach the fixture through their
    // closure, which must therefore outlive a suspended step.
    AuthPostGateSteps recordingSteps()
    {
        AuthPostGateSteps steps;
        steps.claimSession = [this](QString uid) -> QCoro::Task<void> {
            ran << QStringLiteral("claim ") + uid;
            if (onClaim) {
                // Emptied before the call, so the hook runs for one claim only. A hook that
                // schedules another item would otherwise do so again at a later claim.
                const auto hook = std::exchange(onClaim, nullptr);
                hook();
            }
            // Reached after the claim is recorded, so a test that sees the entry knows the step
            // has started. Clearing the pointer later frees the next claim but not the one already
            // waiting.
            if (claimLatch)
                co_await claimLatch->wait();
        };
        steps.validateSession = [this](QString uid) -> QCoro::Task<bool> {
            ran << QStringLiteral("validate ") + uid;
            co_return sessionValid;
        };
        steps.signOutFromRemoteRevocation = [this]() -> QCoro::Task<void> {
            ran << QStringLiteral("remote sign-out");
            co_return;
        };
        // With this answer the inbox step must not run; no expected list below has an "inbox"
        // entry.
        steps.isDesktopInboxSupported = [] { return false; };
        steps.startNotificationInbox = [this]() -> QCoro::Task<void> {
            ran << QStringLiteral("inbox");
            co_return;
        };
        steps.loadOrganizationSettings = [this]() -> QCoro::Task<void> {
            ran << QStringLiteral("settings");
            co_return;
        };
        steps.syncMinRequiredVersion = [this](bool isRoot) -> QCoro::Task<void> {
            ran << (isRoot ? QStringLiteral("version sync root") : QStringLiteral("version sync"));
            co_return;
        };
        steps.shouldBlockUser = [this]() -> QCoro::Task<bool> {
            ran << QStringLiteral("gate");
            co_return blocked;
        };
        steps.optionalUpdateRecommendedVersion = [this]() -> QCoro::Task<std::optional<QString>> {
            co_return recommended;
        };
        steps.showUpdateRequired = [this]() -> QCoro::Task<bool> {
            ran << QStringLiteral("update required");
            co_return true;
        };
        steps.showUpdateAvailable = [this](QString version) -> QCoro::Task<bool> {
            ran << QStringLiteral("update available ") + version;
            co_return true;
        };
        steps.refreshExchangeRates = [this]() -> QCoro::Task<void> {
            ran << QStringLiteral("rates");
            // The reset comes before the throw, so the error is raised by an item whose session is
            // already gone.
            if (signOutDuringRates)
                postGate().reset();
            if (ratesFail)
                throw std::runtime_error("rates feed down");
            co_return;
        };
        steps.checkNetwork = [this]() -> QCoro::Task<void> {
            ran << QStringLiteral("network");
            co_return;
        };
        return steps;
    }

    // Returns the founder's id with that account signed in, and keeps the company id for addStaff.
    // The sign-in hook has already scheduled an item by then.
    QString signInFounder(const QString &email = QStringLiteral("owner@firm.test"))
    {
        const auto [company, founder] = registerFirm(email);
        companyId = company;
        succeed(controller().signIn(email, QString::fromLatin1(kPassword)));
        EXPECT_TRUE(controller().isSignedIn());
        return founder;
    }

    // Starts the waiting work and runs the event loop until nothing runs or waits.
    void runToEnd()
    {
        postGate().startScheduled();
        // Both conditions are needed, since one item can wait while another runs. On a timeout
        // ASSERT_TRUE leaves only this helper, and the calling test goes on to its own checks.
        ASSERT_TRUE(testsupport::waitUntil([] { return !postGate().isRunning() && !postGate().pendingWork(); }));
    }

    QStringList ran;
    QStringList uncaught;
    QString companyId;
    bool sessionValid = true;
    bool blocked = false;
    bool ratesFail = false;
    bool signOutDuringRates = false;
    std::optional<QString> recommended;
    std::function<void()> onClaim;
    // Not owned: it points to a latch in the test, which must live until the waiting claim has
    // finished. Null lets claims pass.
    Latch *claimLatch = nullptr;
};

TEST_F(AuthPostGateTest, SchedulingRecordsTheWorkAndStartsNothing)
{
    struct Case {
        std::function<void()> schedule;
        AuthPostGateWork expected;
    };
    const QString uid = QStringLiteral("u1");
    const Case cases[] = {
        {[] { postGate().scheduleGuestBoot(); }, {std::nullopt, AuthSessionBootstrapMode::none, false, false, false, false}},
        {[] { postGate().scheduleGuestBoot(true); }, {std::nullopt, AuthSessionBootstrapMode::none, false, false, false, true}},
        {[&] { postGate().scheduleColdStartRestore(uid); }, {uid, AuthSessionBootstrapMode::validate, true, true, true, true}},
        {[&] { postGate().scheduleFreshSignIn(uid); }, {uid, AuthSessionBootstrapMode::claim, true, true, true, true}},
    };
    // Nothing is reset between rows, so each call is seen to replace the item left waiting by the
    // row before.
    for (const Case &c : cases) {
        c.schedule();
        ASSERT_TRUE(postGate().pendingWork());
        EXPECT_EQ(*postGate().pendingWork(), c.expected);
    }
    EXPECT_FALSE(postGate().isRunning());
    // A turn of the event loop shows that scheduling has not queued a start for later either.
    QCoreApplication::processEvents();
    EXPECT_TRUE(ran.isEmpty());

    const int generation = postGate().generation();
    postGate().reset();
    EXPECT_FALSE(postGate().pendingWork());
    EXPECT_EQ(postGate().generation(), generation + 1);
}

// Both the sign-in screen and the shell start the work after their first frame; it runs once,
// every step in order, and the same user's item scheduled meanwhile is dropped at its end.
TEST_F(AuthPostGateTest, ASignInRunsItsWorkOnceAndDropsTheSameUsersRepeat)
{
    const QString founder = signInFounder();
    ran.clear();
    postGate().scheduleFreshSignIn(founder);
    // Runs inside the claim step, so the repeat is scheduled while the first item is in progress.
    // The single claim in the list below shows that it was dropped.
    onClaim = [&] { postGate().scheduleFreshSignIn(founder); };
    postGate().startScheduled();
    runToEnd();

    EXPECT_EQ(ran, QStringList({QStringLiteral("claim ") + founder, QStringLiteral("settings"),
                                QStringLiteral("version sync root"), QStringLiteral("gate"), QStringLiteral("rates"),
                                QStringLiteral("network")}));
    EXPECT_EQ(postGate().lastCompletedUid(), founder);
    EXPECT_TRUE(uncaught.isEmpty());

    // A staff member is not root; nobody signed in means no authenticated work at all.
    const QString clerk = addStaff(companyId, QStringLiteral("clerk@firm.test"));
    QCoro::waitFor(controller().signOut());
    succeed(controller().signIn(QStringLiteral("clerk@firm.test"), QString::fromLatin1(kPassword)));
    ran.clear();
    postGate().scheduleColdStartRestore(clerk);
    runToEnd();
    // The comparison is by whole entry, so "version sync root" would not satisfy it.
    EXPECT_TRUE(ran.contains(QStringLiteral("version sync"))) << ran.join(", ").toStdString();

    QCoro::waitFor(controller().signOut());
    ran.clear();
    // The id belongs to an existing account, but nobody is signed in, so even the network check is
    // left out.
    postGate().scheduleFreshSignIn(clerk);
    runToEnd();
    EXPECT_TRUE(ran.isEmpty()) << ran.join(", ").toStdString();
}

// A sign-out while the session claim is in flight abandons the rest of that item; the next
// sign-in's item runs once the abandoned one has finished.
TEST_F(AuthPostGateTest, ASignOutDuringTheClaimStopsTheItemAndTheNextSignInRuns)
{
    const QString founder = signInFounder();
    ran.clear();
    Latch latch;
    claimLatch = &latch;
    postGate().scheduleFreshSignIn(founder);
    postGate().startScheduled();
    // One entry means that the claim has begun and is held by the latch, which is the moment the
    // sign-out has to hit.
    ASSERT_TRUE(testsupport::waitUntil([&] { return ran.size() == 1; }));

    QCoro::waitFor(controller().signOut());
    EXPECT_FALSE(postGate().pendingWork());
    succeed(controller().signIn(QStringLiteral("owner@firm.test"), QString::fromLatin1(kPassword)));
    ASSERT_TRUE(postGate().pendingWork());
    // The held claim is already inside wait(), so this only lets the next sign-in's claim pass.
    claimLatch = nullptr;
    postGate().startScheduled(); // still running: nothing new starts
    latch.release();
    runToEnd();

    const QString claim = QStringLiteral("claim ") + founder;
    // The first claim belongs to the abandoned item, which adds nothing after it. The second item
    // runs in full although it is for the same user, unlike the repeat dropped in the test above.
    EXPECT_EQ(ran, QStringList({claim, claim, QStringLiteral("settings"), QStringLiteral("version sync root"),
                                QStringLiteral("gate"), QStringLiteral("rates"), QStringLiteral("network")}));
    EXPECT_EQ(postGate().lastCompletedUid(), founder);
}

// What the session check and the version gate let through.
TEST_F(AuthPostGateTest, TheSessionCheckAndTheVersionGateEndTheWorkEarly)
{
    const QString founder = signInFounder();
    struct Case {
        const char *name;
        bool sessionValid;
        bool blocked;
        std::optional<QString> recommended;
        QStringList expected;
    };
    const QString validate = QStringLiteral("validate ") + founder;
    // A lost session ends the work before the settings; a blocked version ends it after the gate,
    // before rates and network; an optional update only adds its entry and the rest goes on.
    const Case cases[] = {
        {"held by another device", false, false, std::nullopt, {validate, QStringLiteral("remote sign-out")}},
        {"blocked version", true, true, std::nullopt,
         {validate, QStringLiteral("settings"), QStringLiteral("version sync root"), QStringLiteral("gate"),
          QStringLiteral("update required")}},
        {"optional update", true, false, QStringLiteral("9.1.0"),
         {validate, QStringLiteral("settings"), QStringLiteral("version sync root"), QStringLiteral("gate"),
          QStringLiteral("update available 9.1.0"), QStringLiteral("rates"), QStringLiteral("network")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ran.clear();
        sessionValid = c.sessionValid;
        blocked = c.blocked;
        recommended = c.recommended;
        // The remote sign-out step is only a recorder, so the founder is still signed in for the
        // rows that follow.
        postGate().scheduleColdStartRestore(founder);
        runToEnd();
        EXPECT_EQ(ran, c.expected);
    }
}

TEST_F(AuthPostGateTest, GuestWorkRefreshesRatesOnlyWhenAsked)
{
    struct Case {
        bool refreshRates;
        QStringList expected;
    };
    const Case cases[] = {
        {true, {QStringLiteral("rates"), QStringLiteral("network")}},
        {false, {QStringLiteral("network")}},
    };
    for (const Case &c : cases) {
        ran.clear();
        postGate().scheduleGuestBoot(c.refreshRates);
        runToEnd();
        EXPECT_EQ(ran, c.expected);
        // A guest item has no user, so finishing it records no id.
        EXPECT_FALSE(postGate().lastCompletedUid());
    }
}

// Nobody awaits the run, so its failure goes to the sink for uncaught errors; the controller is
// free again for the next item.
TEST_F(AuthPostGateTest, AFailingStepReachesTheUncaughtErrorSinkAndFreesTheController)
{
    ratesFail = true;
    postGate().scheduleGuestBoot(true);
    runToEnd();
    EXPECT_EQ(ran, QStringList({QStringLiteral("rates")}));
    EXPECT_EQ(uncaught, QStringList({QStringLiteral("rates feed down")}));

    ratesFail = false;
    ran.clear();
    postGate().scheduleGuestBoot(true);
    runToEnd();
    EXPECT_EQ(ran, QStringList({QStringLiteral("rates"), QStringLiteral("network")}));

    // A step that fails because its session was torn down under it is nobody's error.
    ratesFail = true;
    // The same error as before, but now the step resets the controller first, and the sink must
    // stay empty.
    signOutDuringRates = true;
    ran.clear();
    uncaught.clear();
    postGate().scheduleGuestBoot(true);
    runToEnd();
    EXPECT_EQ(ran, QStringList({QStringLiteral("rates")}));
    EXPECT_TRUE(uncaught.isEmpty());
    EXPECT_FALSE(postGate().isRunning());
}

} // namespace
} // namespace accounts

#include "auth_post_gate_controller_test.moc"

using namespace features;
using namespace features::auth;
