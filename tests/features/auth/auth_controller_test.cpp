/*
 * Drives AuthController through sign-in, cold start, e-mail verification, teardown and profile
 * sync on the fixture's back end, and checks what is left behind: the current user, the selected
 * tenant, the manager and busy flags, and the account held by the client. Where timing or overlap
 * matters, a test holds one step open with a Completer, starts the controller call without
 * awaiting it and pumps events until a condition holds. Time limits are reached by advancing a
 * manual clock. The overlap tests then let the older call finish and check that the newer session
 * is untouched.
 */
#include "core/firebase/firestore_scope.h"
#include "core/services/firebase_connectivity_blocked_exception.h"
#include "features/auth/auth_errors.h"
#include "features/auth/controllers/auth_gate_status_reporter.h"
#include "features/auth/controllers/auth_permission_sync.h"
#include "features/auth/backend/account_deletion_functions.h"
#include "features/auth/repositories/firestore_user_repository.h"
#include "core/utils/timeout_exception.h"
#include "tests/core/support/log_capture.h"

#include <QDir>
#include "tests/core/support/manual_clock.h"
#include "tests/features/auth/account_mail.h"
#include "tests/features/auth/accounts_fixture.h"

using namespace features;
using namespace features::auth;

namespace accounts {
namespace {

using testsupport::is;

class AuthControllerTest : public AccountsFixture {
protected:
    // Covers the controller, the tenant and the settings but not the client's account, which tests
    // check through auth() where it matters. `what` names the case in a failure message.
    void expectSignedOutState(const char *what)
    {
        EXPECT_FALSE(controller().currentUser().has_value()) << what;
        EXPECT_FALSE(controller().isSignedIn()) << what;
        EXPECT_FALSE(CompanyContext::instance().isResolved()) << what;
        EXPECT_FALSE(AppSettings::instance().isManager()) << what;
        EXPECT_FALSE(controller().isLoading()) << what;
    }

    // Gives the failure back instead of throwing it, and null on success.
    // ASSERT_FALSE(signIn(...)) therefore means that the sign-in worked.
    std::exception_ptr signIn(const QString &email) { return failureOf(controller().signIn(email, QString::fromLatin1(kPassword))); }
};

TEST_F(AuthControllerTest, SignInPublishesTheFoundersRecordAndSelectsItsTenant)
{
    const auto [company, uid] = registerFirm(QStringLiteral("owner@firm.test"));
    QStringList reported;
    // The listener writes to a local by reference, so it has to be cleared before the test ends.
    // Clearing it right after the sign-in also limits the list to that call's keys.
    AuthGateStatusReporter::setListener([&](const QString &key) { reported << key; });
    // The typed address only chooses the account; blanks and capitals do not matter.
    EXPECT_FALSE(signIn(QStringLiteral("  Owner@Firm.test ")));
    AuthGateStatusReporter::clearListener();

    ASSERT_TRUE(controller().currentUser().has_value());
    EXPECT_EQ(controller().currentUser()->id(), uid);
    EXPECT_TRUE(controller().currentUser()->isRoot() && controller().currentUser()->isManager());
    EXPECT_TRUE(AppSettings::instance().isManager());
    EXPECT_EQ(CompanyContext::instance().companyId(), company);
    EXPECT_FALSE(controller().isLoading());
    EXPECT_TRUE(events.contains(QStringLiteral("schedule fresh")));
    // Compares the whole list, so a missing, repeated or reordered progress key fails the test.
    EXPECT_EQ(reported, QStringList({"auth_gate_looking_up_account", "auth_gate_activating_workspace",
                                     "auth_gate_loading_user_profile"}));
}

TEST_F(AuthControllerTest, OneMalformedMemberRecordDoesNotStopTheFirmsSignIn)
{
    const auto [company, uid] = registerFirm(QStringLiteral("owner@firm.test"));
    // Written past the rules (an older build, a repair by hand): a name that is no text.
    succeed(store->doc(QStringLiteral("companies/%1/users/broken").arg(company)).set({{"id", "broken"}, {"name", 42}, {"email", "b@firm.test"}}));
    LogCapture log;
    EXPECT_FALSE(signIn(QStringLiteral("owner@firm.test")));
    ASSERT_TRUE(controller().currentUser().has_value());
    EXPECT_EQ(controller().currentUser()->id(), uid);
    const QStringList lines = log.captured();
    // Only the start of the line is compared, because the text after the bracket describes the
    // error itself.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString &line) { return line.startsWith(QStringLiteral("User record skipped: broken (")); }))
        << lines.join(QLatin1Char('\n')).toStdString();
}

TEST_F(AuthControllerTest, AnUnverifiedFounderIsHeldAtVerificationWithoutAUser)
{
    // Registers by hand because registerFirm would also verify the address.
    TenantRegistrationService registration;
    succeed(registration.registerNewTenant(QStringLiteral("new@firm.test"), QString::fromLatin1(kPassword)));
    QCoro::waitFor(auth()->signOut());

    EXPECT_TRUE(is<AuthEmailNotVerifiedException>(signIn(QStringLiteral("new@firm.test"))));
    EXPECT_TRUE(controller().pendingEmailVerification());
    EXPECT_EQ(controller().pendingEmail(), std::optional<QString>(QStringLiteral("new@firm.test")));
    EXPECT_FALSE(controller().currentUser().has_value());
    EXPECT_TRUE(auth()->currentUser().has_value()); // stays signed in for the verification page

    // Once the address is verified, the verification page finishes the session.
    cloud::AuthStore::open(settings.databasePath)->setEmailVerified(auth()->currentUser()->uid, true);
    // Takes no password: it goes on from the account that the refused sign-in left signed in at
    // the client.
    EXPECT_FALSE(failureOf(controller().finalizeSessionAfterEmailVerification()));
    EXPECT_TRUE(controller().currentUser().has_value());
    EXPECT_FALSE(controller().pendingEmailVerification());
}

TEST_F(AuthControllerTest, RefusedSignInsSignTheAccountOutAndLeaveNoSession)
{
    const auto [company, founder] = registerFirm(QStringLiteral("owner@firm.test"));
    const QString gone = addStaff(company, QStringLiteral("gone@firm.test"));
    // Removes only the tenant's user document. The account and its global_users record stay, so
    // the tenant is still found but the user is not.
    succeed(store->doc(QStringLiteral("companies/%1/users/%2").arg(company, gone)).deleteDocument());
    addStaff(company, QStringLiteral("off@firm.test"), {}, /*active*/ false);
    createAccount(QStringLiteral("stranger@firm.test"));

    struct Row {
        const char *email;
        bool (*expected)(std::exception_ptr);
    };
    const Row rows[] = {
        {"gone@firm.test", &is<AuthUserNotRegisteredException>},    // a tenant without that user
        {"stranger@firm.test", &is<AuthUserNotRegisteredException>}, // no tenant, not an empty database
        {"off@firm.test", &is<AuthUserInactiveException>},
    };
    for (const Row &row : rows) {
        const std::exception_ptr failure = signIn(QString::fromLatin1(row.email));
        EXPECT_TRUE(row.expected(failure)) << row.email << ": " << describe(failure).toStdString();
        EXPECT_FALSE(auth()->currentUser().has_value()) << row.email;
        expectSignedOutState(row.email);
    }
    // None of them made a tenant of its own.
    EXPECT_EQ(count(QStringLiteral("companies")), 1);
}

TEST_F(AuthControllerTest, AnUnreachableBackEndFailsTheSignInBeforeAnyTenantIsChosen)
{
    registerFirm(QStringLiteral("owner@firm.test"));
    // The guard can hold a verified result, which would let the sign-in pass without asking the
    // backend set below.
    FirebaseConnectivityGuard::resetForTesting();
    FirebaseReachabilityService::setBackendForTesting(FirebaseReachabilityService::Backend{
        []() -> QCoro::Task<void> {
            throw cloud::BackEndException(QStringLiteral("documents"), QStringLiteral("unavailable"), QStringLiteral("down"));
            // Never reached, but it makes the lambda a coroutine. Without it the exception would
            // leave the call itself and not the awaited task.
            co_return;
        },
        []() -> QCoro::Task<void> { co_return; }});
    // Installed before the sign-in starts, so that the pauses between its attempts wait on this
    // clock and not on real time.
    auto clock = std::make_shared<ManualClock>();
    AppClock::setInstanceForTesting(clock);

    QStringList reported;
    AuthGateStatusReporter::setListener([&](const QString &key) { reported << key; });
    // Two levels tell three states apart: an empty optional means still running, a null pointer
    // means success, and a set pointer means failure.
    std::optional<std::exception_ptr> outcome;
    // The call is not awaited: a QCoro task starts at once and runs on after its Task object is
    // dropped. `outcome` is passed as a parameter because the lambda is a temporary, and captures
    // would dangle after the first suspension. The test has to outlast the coroutine, which writes
    // to its local.
    [](std::optional<std::exception_ptr> &out) -> QCoro::Task<void> {
        std::exception_ptr error;
        try {
            co_await AuthController::instance().signIn(QStringLiteral("owner@firm.test"), QString::fromLatin1(kPassword));
        } catch (...) {
            error = std::current_exception();
        }
        out = error;
    }(outcome);
    ASSERT_TRUE(testsupport::waitUntil([&] { return outcome || reported.contains(QStringLiteral("auth_gate_looking_up_account")); }));
    AuthGateStatusReporter::clearListener();
    // The probe's pauses between attempts pass on the driven clock.
    for (int second = 0; second < 30 && !outcome; ++second) {
        ASSERT_TRUE(testsupport::waitForIdleWorkers());
        QCoreApplication::processEvents();
        clock->advance(std::chrono::seconds(1));
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(testsupport::waitUntil([&] { return outcome.has_value(); }));
    // The caller sees the guard's exception, not the back end's own "unavailable".
    EXPECT_TRUE(is<FirebaseConnectivityBlockedException>(*outcome)) << describe(*outcome).toStdString();
    EXPECT_FALSE(controller().currentUser().has_value());
    EXPECT_FALSE(CompanyContext::instance().isResolved());
    EXPECT_FALSE(controller().isLoading());
}

TEST_F(AuthControllerTest, ColdStartRestoresTheSignedInAccount)
{
    const auto [company, uid] = registerFirm(QStringLiteral("owner@firm.test"));
    // Signs in at the client only. That is the state at a program start: an account is kept, but
    // the controller has no session yet.
    valueOf(auth()->signInWithEmailAndPassword(QStringLiteral("owner@firm.test"), QString::fromLatin1(kPassword)));
    succeed(controller().initialize());
    ASSERT_TRUE(controller().currentUser().has_value());
    EXPECT_EQ(controller().currentUser()->id(), uid);
    EXPECT_EQ(CompanyContext::instance().companyId(), company);
    EXPECT_TRUE(events.contains(QStringLiteral("schedule restore")));

    // Without a signed-in account the restore ends signed out.
    controller().setHooks(recordingHooks());
    succeed(controller().signOut());
    succeed(controller().initialize());
    expectSignedOutState("no account");
}

TEST_F(AuthControllerTest, AColdStartOverTwentySecondsClearsTheSessionAndNeverSignsInLate)
{
    registerFirm(QStringLiteral("owner@firm.test"));
    valueOf(auth()->signInWithEmailAndPassword(QStringLiteral("owner@firm.test"), QString::fromLatin1(kPassword)));
    // The back end's network layer never answers the connectivity check.
    FirebaseConnectivityGuard::resetForTesting();
    // The copies captured by the lambdas share their state with this object, so the complete()
    // call further down releases both of them.
    Completer<void> never;
    FirebaseReachabilityService::setBackendForTesting(FirebaseReachabilityService::Backend{
        [never]() -> QCoro::Task<void> { co_await never; }, [never]() -> QCoro::Task<void> { co_await never; }});
    auto clock = std::make_shared<ManualClock>();
    AppClock::setInstanceForTesting(clock);
    LogCapture log;

    bool finished = false;
    QStringList reported;
    AuthGateStatusReporter::setListener([&](const QString &key) { reported << key; });
    [](bool &done) -> QCoro::Task<void> {
        co_await AuthController::instance().initialize();
        done = true;
    }(finished);
    // The clock may move only once the restore is under way, so its first progress key is awaited
    // here.
    ASSERT_TRUE(testsupport::waitUntil([&] { return reported.contains(QStringLiteral("auth_gate_looking_up_account")); }));
    AuthGateStatusReporter::clearListener();
    // Emptied so that the keys seen later come from the abandoned restore going on.
    reported.clear();
    // One millisecond short of the limit nothing may have ended yet; the next step makes it
    // exactly 20,000 ms.
    clock->advance(std::chrono::milliseconds(19'999));
    EXPECT_FALSE(finished);
    clock->advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(testsupport::waitUntil([&] { return finished; }));

    EXPECT_EQ(log.count(QStringLiteral("Auth cold start timed out; clearing session.")), 1);
    expectSignedOutState("timed out");
    // The back end answers at last: the abandoned restore neither signs anybody in nor leaves
    // its tenant selected.
    AuthGateStatusReporter::setListener([&](const QString &key) { reported << key; });
    never.complete();
    // Proves that the abandoned restore really went on. Without this wait the checks below could
    // pass simply because nothing had happened yet.
    ASSERT_TRUE(testsupport::waitUntil([&] { return reported.contains(QStringLiteral("auth_gate_activating_workspace")); }));
    AuthGateStatusReporter::clearListener();
    // Polled rather than checked once, because the restore may select the tenant for a moment
    // before giving it up.
    ASSERT_TRUE(testsupport::waitUntil([] { return !CompanyContext::instance().isResolved(); }));
    EXPECT_FALSE(controller().currentUser().has_value());
}

TEST_F(AuthControllerTest, ALateFailureOfAGivenUpOrOvertakenRestoreLeavesTheNewerSessionAlone)
{
    // Two firms make the sessions distinguishable: a leftover of the older restore would show as
    // the wrong uid or company.
    const auto [companyA, ownerA] = registerFirm(QStringLiteral("owner@a.test"));
    const auto [companyB, ownerB] = registerFirm(QStringLiteral("owner@b.test"));
    struct Row {
        const char *name;
        // Starts the restore of owner@a.test that is overtaken; sets `done` when it ends.
        std::function<void(bool &done)> start;
        // If true, the first call has already ended at the limit when the other owner signs in. If
        // false, it is still waiting and the clock is not moved.
        bool givenUpAtTheLimit;
    };
    const Row rows[] = {
        {"cold start given up at 20 s",
         [](bool &done) {
             [](bool &finished) -> QCoro::Task<void> {
                 co_await AuthController::instance().initialize();
                 finished = true;
             }(done);
         },
         true},
        {"sign-in overtaken by another sign-in",
         [](bool &done) {
             [](bool &finished) -> QCoro::Task<void> {
                 // The exception is swallowed because the row asks only that the overtaken call
                 // ends, not how.
                 try {
                     co_await AuthController::instance().signIn(QStringLiteral("owner@a.test"), QString::fromLatin1(kPassword));
                 } catch (...) {
                 }
                 finished = true;
             }(done);
         },
         false},
    };
    for (const Row &row : rows) {
        valueOf(auth()->signInWithEmailAndPassword(QStringLiteral("owner@a.test"), QString::fromLatin1(kPassword)));
        // The back end's network layer holds the restore of owner@a.test until the test lets go.
        FirebaseConnectivityGuard::resetForTesting();
        // A fresh completer for each row, since one that is already completed would no longer hold
        // anything back.
        Completer<void> held;
        FirebaseReachabilityService::setBackendForTesting(FirebaseReachabilityService::Backend{
            [held]() -> QCoro::Task<void> { co_await held; }, [held]() -> QCoro::Task<void> { co_await held; }});
        auto clock = std::make_shared<ManualClock>();
        AppClock::setInstanceForTesting(clock);
        LogCapture log;
        QStringList reported;
        AuthGateStatusReporter::setListener([&](const QString &key) { reported << key; });

        bool done = false;
        row.start(done);
        ASSERT_TRUE(testsupport::waitUntil([&] { return reported.contains(QStringLiteral("auth_gate_looking_up_account")); })) << row.name;
        AuthGateStatusReporter::clearListener();
        if (row.givenUpAtTheLimit) {
            // Exactly the limit of the cold start, so `initialize` returns while its restore is
            // still held.
            clock->advance(std::chrono::seconds(20));
            ASSERT_TRUE(testsupport::waitUntil([&] { return done; })) << row.name;
        }

        // Meanwhile the other firm's owner signs in on this computer.
        FirebaseConnectivityGuard::cacheVerifiedAccess();
        // Access was just cached as verified, so this sign-in does not wait for the held backend
        // and can overtake the older call.
        ASSERT_FALSE(signIn(QStringLiteral("owner@b.test"))) << row.name;
        ASSERT_EQ(controller().currentUser()->id(), ownerB);

        // The held restore goes on as the account now signed in, which may not read the other
        // firm's records: its gate fails, and must not sign the newer session out or clear it.
        held.complete();
        // This log line is the sign that the older gate has failed. Checking the session before it
        // appears would prove nothing.
        ASSERT_TRUE(testsupport::waitUntil([&] {
            return log.count(QStringLiteral("Session gate failed after a newer transition began; leaving its session alone.")) == 1;
        })) << row.name;
        ASSERT_TRUE(testsupport::waitUntil([&] { return done; })) << row.name;
        ASSERT_TRUE(controller().currentUser().has_value()) << row.name;
        EXPECT_EQ(controller().currentUser()->id(), ownerB) << row.name;
        EXPECT_EQ(CompanyContext::instance().companyId(), companyB) << row.name;
        // The client's account is checked apart from the controller's user, since a late sign-out
        // could drop the one and leave the other.
        ASSERT_TRUE(auth()->currentUser().has_value()) << row.name;
        EXPECT_EQ(auth()->currentUser()->uid, ownerB) << row.name;
        EXPECT_TRUE(AppSettings::instance().isManager()) << row.name;

        // Put back inside the loop, so that the sign-out and the next row's first sign-in do not
        // run on the held backend or the manual clock.
        FirebaseReachabilityService::setBackendForTesting(std::nullopt);
        AppClock::setInstanceForTesting(nullptr);
        succeed(controller().signOut());
    }
}

TEST_F(AuthControllerTest, AReloadOverTenSecondsFailsTheColdStartAsItself)
{
    registerFirm(QStringLiteral("owner@firm.test"));
    valueOf(auth()->signInWithEmailAndPassword(QStringLiteral("owner@firm.test"), QString::fromLatin1(kPassword)));
    Completer<void> never;
    // Only the reload hangs here. The connectivity check is left alone, so any limit that strikes
    // is the reload's.
    AuthService::instance().setReloadForTesting([never]() -> QCoro::Task<void> { co_await never; });
    auto clock = std::make_shared<ManualClock>();
    AppClock::setInstanceForTesting(clock);
    LogCapture log;

    std::optional<std::exception_ptr> outcome;
    [](std::optional<std::exception_ptr> &out) -> QCoro::Task<void> {
        std::exception_ptr error;
        try {
            co_await AuthController::instance().initialize();
        } catch (...) {
            error = std::current_exception();
        }
        out = error;
    }(outcome);
    clock->advance(std::chrono::milliseconds(9'999));
    // Lets a timeout that came too early deliver its result, so that the next check would notice
    // it.
    QCoreApplication::processEvents();
    EXPECT_FALSE(outcome.has_value());
    clock->advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(testsupport::waitUntil([&] { return outcome.has_value(); }));
    // The reload's own limit reaches the splash as a failure; it is not the 20-second limit.
    EXPECT_TRUE(is<TimeoutException>(*outcome)) << describe(*outcome).toStdString();
    EXPECT_EQ(log.count(QStringLiteral("Auth cold start timed out; clearing session.")), 0);
    EXPECT_FALSE(controller().currentUser().has_value());
    EXPECT_FALSE(CompanyContext::instance().isResolved());
}

TEST_F(AuthControllerTest, AColdStartThatCannotReadItsTenantEndsSignedOutWithoutAWord)
{
    registerFirm(QStringLiteral("owner@firm.test"));
    // An outage and a refusal are given the same treatment, so both codes go through the same
    // checks.
    for (const char *code : {"unavailable", "permission-denied"}) {
        // The tenant's first read after its record (here the legacy copy's) fails with `code`.
        TenantResolverService::setLegacyMigration(TenantResolverService::LegacyMigration{
            [](const QString &) { return false; },
            [code](QString) -> QCoro::Task<void> {
                throw cloud::BackEndException(QStringLiteral("documents"), QString::fromLatin1(code), QStringLiteral("refused"));
                co_return;
            }});
        valueOf(auth()->signInWithEmailAndPassword(QStringLiteral("owner@firm.test"), QString::fromLatin1(kPassword)));

        // No failure comes out, unlike with the reload's timeout above. The cold start keeps this
        // error to itself, signs the client out too and schedules no restore.
        EXPECT_FALSE(failureOf(controller().initialize())) << code;
        expectSignedOutState(code);
        EXPECT_FALSE(auth()->currentUser().has_value()) << code;
        EXPECT_FALSE(events.contains(QStringLiteral("schedule restore"))) << code;
    }
}

TEST_F(AuthControllerTest, TheAuthenticationServiceTakesThePasswordAsTypedAndNoResetWithoutTheBackEnd)
{
    // The blanks belong to the password: the trimmed form gives "invalid-credential", the full
    // form signs in, and the address is padded in both calls.
    const QString padded = QStringLiteral("  padded pass  ");
    valueOf(auth()->createUserWithEmailAndPassword(QStringLiteral("spaced@firm.test"), padded));
    QCoro::waitFor(auth()->signOut());
    AuthService &service = AuthService::instance();
    // The address is trimmed, the password is not.
    EXPECT_EQ(failureText(service.signInWithEmailAndPassword(QStringLiteral(" spaced@firm.test "), padded.trimmed())),
              QStringLiteral("invalid-credential"));
    EXPECT_EQ(valueOf(service.signInWithEmailAndPassword(QStringLiteral(" spaced@firm.test "), padded)).email,
              QStringLiteral("spaced@firm.test"));
    QCoro::waitFor(auth()->signOut());

    // Without the back end a reset is refused before anything is sent.
    const QStringList mailsBefore = QDir(settings.outboxDir).entryList(QDir::Files);
    FirebaseBootstrap::resetForTesting();
    EXPECT_TRUE(is<PasswordResetUnavailableException>(failureOf(service.sendPasswordResetEmail(QStringLiteral("spaced@firm.test")))));
    // The same file names before and after show that no mail was written, which the exception
    // alone would not prove.
    EXPECT_EQ(QDir(settings.outboxDir).entryList(QDir::Files), mailsBefore);
}

TEST_F(AuthControllerTest, ASignUpCutOffAfterAnyStepIsFinishedByTheNextSignIn)
{
    using Step = TenantRegistrationService::Step;
    struct Row {
        const char *email;
        std::optional<Step> cutOffAfter; // none: the sign-up ran whole
        bool mailAtSignIn;               // the sign-in itself sends the verification e-mail
    };
    const Row rows[] = {
        {"account@firm.test", Step::accountCreated, true},
        {"firm@firm.test", Step::firmWritten, false},
        {"whole@firm.test", std::nullopt, false},
    };
    // The number of firms expected so far. Each row adds exactly one, whether the sign-up wrote it
    // or the sign-in had to make up for it.
    int firms = 0;
    for (const Row &row : rows) {
        const QString email = QString::fromLatin1(row.email);
        TenantRegistrationService::setStopAfterForTesting(row.cutOffAfter);
        TenantRegistrationService registration;
        // A sign-up that is cut off returns normally, so this succeeds in each row and leaves the
        // work half done.
        succeed(registration.registerNewTenant(email, QString::fromLatin1(kPassword)));
        // Static state, so it is taken back at once. Left set, it would also cut off the later
        // sign-ups.
        TenantRegistrationService::setStopAfterForTesting(std::nullopt);
        QCoro::waitFor(auth()->signOut());
        // Signing up again is no way out: the account exists.
        EXPECT_EQ(failureText(registration.registerNewTenant(email, QString::fromLatin1(kPassword))),
                  QStringLiteral("email-already-in-use"))
            << row.email;

        // The sign-in finishes the firm and holds the founder at verification like any new one.
        const qsizetype mails = verificationCodesIn(settings.outboxDir).size();
        EXPECT_TRUE(is<AuthEmailNotVerifiedException>(signIn(email))) << row.email;
        EXPECT_TRUE(controller().pendingEmailVerification()) << row.email;
        EXPECT_EQ(count(QStringLiteral("companies")), ++firms) << row.email;
        EXPECT_EQ(verificationCodesIn(settings.outboxDir).size() > mails, row.mailAtSignIn) << row.email;
        if (!row.mailAtSignIn)
            succeed(AuthService::instance().sendEmailVerification()); // the verification page's resend
        // Takes the last code, since either the sign-in or the resend above has just added one for
        // this founder.
        applyActionCodeFromOutside(settings, verificationCodesIn(settings.outboxDir).last());

        EXPECT_FALSE(failureOf(controller().finalizeSessionAfterEmailVerification())) << row.email;
        ASSERT_TRUE(controller().currentUser().has_value()) << row.email;
        EXPECT_TRUE(controller().currentUser()->isRoot()) << row.email;
        const QString company = CompanyContext::instance().companyId();
        const QString uid = auth()->currentUser()->uid;
        EXPECT_EQ(valueOf(store->doc(QStringLiteral("global_users/") + uid).get()).get(QStringLiteral("companyId")).toString(), company)
            << row.email;
        // Reads through the active scope, so it shows both that the settings were written and that
        // the scope points at the new firm. It has to come before the sign-out.
        EXPECT_TRUE(valueOf(FirestoreScope::active().organizationSettingsDocument().get()).exists()) << row.email;
        succeed(controller().signOut());
    }
}

TEST_F(AuthControllerTest, EveryTeardownLeavesNoUserNoTenantAndTheManagerFlagOff)
{
    const auto [company, uid] = registerFirm(QStringLiteral("owner@firm.test"));
    struct Row {
        const char *name;
        // A function rather than a ready task, because a QCoro task starts as soon as it is
        // created and the teardown must wait for the sign-in in the loop.
        std::function<QCoro::Task<void>()> run;
        const char *release;
        bool accountSignedOut;
    };
    // The deletion has to stay last, because it removes the account that each row signs in with.
    const Row rows[] = {
        {"sign-out", [] { return AuthController::instance().signOut(); }, "release+logout", true},
        {"pending verification", [] { return AuthController::instance().signOutFromPendingEmailVerification(); }, "release", true},
        {"revocation", [] { return AuthController::instance().signOutFromRemoteSessionRevocation(); }, "release", true},
        {"deletion",
         []() -> QCoro::Task<void> {
             co_await AuthController::instance().deleteAccount(QStringLiteral("owner@firm.test"), QString::fromLatin1(kPassword));
         },
         "release+logout", true},
    };
    AccountDeletionFunctions::registerIn(*core->functionRegistry());
    for (const Row &row : rows) {
        controller().setHooks(recordingHooks());
        ASSERT_FALSE(signIn(QStringLiteral("owner@firm.test"))) << row.name;
        ASSERT_TRUE(CompanyContext::instance().isResolved());
        // Planted so that the teardown has something to remove; without it the later containsKey
        // check would pass with nothing done.
        LocalPreferences::instance().setValues({{QStringLiteral("has_synced_restore_credential"), true},
                                                {QStringLiteral("has_synced_restore_credential_uid"), uid}});
        // Moves away from the orders tab, so that finding it selected afterwards shows a real
        // reset.
        AppShellController::instance().selectTab(AppShellController::kSettingsTab);
        // Drops what the sign-in recorded, so that events.first() below is the teardown's own
        // first call.
        events.clear();

        succeed(row.run());
        expectSignedOutState(row.name);
        EXPECT_EQ(auth()->currentUser().has_value(), !row.accountSignedOut) << row.name;
        EXPECT_EQ(events.first(), QString::fromLatin1(row.release)) << row.name;
        EXPECT_FALSE(LocalPreferences::instance().containsKey(QStringLiteral("has_synced_restore_credential"))) << row.name;
        EXPECT_EQ(AppShellController::instance().selectedTab(), AppShellController::kOrdersTab) << row.name;
        if (auth()->currentUser())
            QCoro::waitFor(auth()->signOut());
    }
}

TEST_F(AuthControllerTest, ATeardownWhoseStepFailsStillEndsAndDropsTheBusyFlag)
{
    registerFirm(QStringLiteral("owner@firm.test"));
    const struct {
        const char *name;
        std::function<QCoro::Task<void>()> run;
        // The one event expected from the row: the end hook that belongs to this kind of teardown.
        const char *end;
    } rows[] = {
        {"sign-out", [] { return AuthController::instance().signOut(); }, "end voluntary"},
        {"revocation", [] { return AuthController::instance().signOutFromRemoteSessionRevocation(); }, "end revocation"},
    };
    for (const auto &row : rows) {
        AuthSessionHooks hooks = recordingHooks();
        hooks.releaseSession = [](bool) -> QCoro::Task<void> {
            throw cloud::BackEndException(QStringLiteral("documents"), QStringLiteral("unavailable"), QStringLiteral("down"));
            co_return;
        };
        hooks.endVoluntarySignOut = [this] { events << QStringLiteral("end voluntary"); };
        hooks.endRemoteRevocation = [this] { events << QStringLiteral("end revocation"); };
        controller().setHooks(hooks);
        ASSERT_FALSE(signIn(QStringLiteral("owner@firm.test"))) << row.name;
        events.clear();

        EXPECT_TRUE(is<cloud::BackEndException>(failureOf(row.run()))) << row.name;
        EXPECT_FALSE(controller().isLoading()) << row.name;
        // The list must hold the end hook and nothing else. "reset lists" is missing because the
        // teardown broke off at the failing release, and yet the end hook ran.
        EXPECT_EQ(events, QStringList{QString::fromLatin1(row.end)}) << row.name;
    }
}

TEST_F(AuthControllerTest, ASignInDuringASlowRevocationIsNotUndone)
{
    registerFirm(QStringLiteral("owner@firm.test"));
    ASSERT_FALSE(signIn(QStringLiteral("owner@firm.test")));

    // Holds the revocation open in the middle of its work, at the reset of the lists.
    Completer<void> listsReset;
    AuthSessionHooks hooks = recordingHooks();
    hooks.resetListControllers = [listsReset]() -> QCoro::Task<void> { co_await listsReset; };
    controller().setHooks(hooks);
    bool revoked = false;
    [](bool &done) -> QCoro::Task<void> {
        co_await AuthController::instance().signOutFromRemoteSessionRevocation();
        done = true;
    }(revoked);
    // Not finished yet, which shows that the revocation is waiting in the hook and that the next
    // sign-in really overlaps it.
    ASSERT_FALSE(revoked);

    // The person signs in again while the revocation is still resetting the lists.
    hooks.resetListControllers = {};
    // These hooks have no list reset, so the new sign-in cannot get stuck there. The running
    // revocation still waits in the earlier one.
    controller().setHooks(hooks);
    ASSERT_FALSE(signIn(QStringLiteral("owner@firm.test")));
    listsReset.complete();
    ASSERT_TRUE(testsupport::waitUntil([&] { return revoked; }));

    // Checked only after the revocation has run to its end, because its remaining steps are the
    // ones that could clear the new session.
    EXPECT_TRUE(controller().currentUser().has_value());
    EXPECT_TRUE(CompanyContext::instance().isResolved());
    EXPECT_TRUE(auth()->currentUser().has_value());
    EXPECT_TRUE(AppSettings::instance().isManager());
}

TEST_F(AuthControllerTest, PermissionSyncFollowsOnlyTheSignedInUser)
{
    const auto [company, uid] = registerFirm(QStringLiteral("owner@firm.test"));
    const QString clerk = addStaff(company, QStringLiteral("clerk@firm.test"), {{"mustChangePassword", true}});
    ASSERT_FALSE(signIn(QStringLiteral("owner@firm.test")));
    AuthPermissionSync sync(controller());

    // A record with another uid changes nothing: the user stays the owner and the manager flag
    // stays on.
    sync.syncCurrentUser(AppUser(clerk, QStringLiteral("Clerk"), QStringLiteral("clerk@firm.test")));
    EXPECT_EQ(controller().currentUser()->id(), uid);
    EXPECT_TRUE(AppSettings::instance().isManager());
    // With the matching uid the given record is applied as it is, although the stored one still
    // says manager. The refresh below reads the store and turns the flag on again.
    sync.syncCurrentUser(controller().currentUser()->withIsManager(false));
    EXPECT_FALSE(AppSettings::instance().isManager());
    succeed(sync.refreshCurrentUserProfile());
    EXPECT_TRUE(AppSettings::instance().isManager());

    // A clerk with a temporary password changes it; the flag is cleared in the tenant, also in a
    // record from an older version that lacks most of today's fields.
    succeed(store->doc(QStringLiteral("companies/%1/users/%2").arg(company, clerk))
                .set({{QStringLiteral("id"), clerk},
                      {QStringLiteral("name"), QStringLiteral("Clerk")},
                      {QStringLiteral("email"), QStringLiteral("clerk@firm.test")},
                      {QStringLiteral("mustChangePassword"), true}}));
    succeed(controller().signOut());
    ASSERT_FALSE(signIn(QStringLiteral("clerk@firm.test")));
    // A wrong current password makes the change fail, and the flag stays set, so the clerk still
    // has to change it.
    EXPECT_TRUE(failureOf(sync.changePassword(QStringLiteral("wrong-one"), QStringLiteral("n3w-pass!"))));
    EXPECT_TRUE(controller().currentUser()->mustChangePassword());
    succeed(sync.changePassword(QString::fromLatin1(kPassword), QStringLiteral("n3w-pass!")));
    EXPECT_FALSE(controller().currentUser()->mustChangePassword());
    // Read from the store as well, since the controller's user could have been changed in memory
    // alone.
    EXPECT_FALSE(valueOf(store->doc(QStringLiteral("companies/%1/users/%2").arg(company, clerk)).get())
                     .get(QStringLiteral("mustChangePassword"))
                     .toBool());
    EXPECT_FALSE(controller().isLoading());
}

// The rules shared with the back end learn the signed-in account from the accounts service: the
// verified owner of the root address is the root while signed in on this computer, nobody else on
// that address is, and nobody is once signed out.
TEST_F(AuthControllerTest, TheSignedInVerifiedOwnerOfTheRootAddressIsTheRoot)
{
    // Creates an account without any firm or user record, so being root can come only from the
    // signed-in account and not from a stored flag.
    const QString uid = createAccount(QStringLiteral("owner@firm.test"));
    UserEditPolicy::setRootAdministratorEmailForTesting(QStringLiteral(" Owner@Firm.test "));
    const AppUser owner(uid, QStringLiteral("Owner"), QStringLiteral("owner@firm.test"));
    EXPECT_FALSE(UserEditPolicy::isRootUser(owner));

    // Signs in at the client and not through the controller, so the policy needs no controller
    // session to know the account.
    valueOf(auth()->signInWithEmailAndPassword(QStringLiteral("owner@firm.test"), QString::fromLatin1(kPassword)));
    EXPECT_TRUE(UserEditPolicy::isRootUser(owner));
    // The right address under another uid is not enough; the record must be that of the signed-in
    // account.
    EXPECT_FALSE(UserEditPolicy::isRootUser(AppUser(QStringLiteral("someone-else"), QStringLiteral("Else"), QStringLiteral("owner@firm.test"))));

    QCoro::waitFor(auth()->signOut());
    EXPECT_FALSE(UserEditPolicy::isRootUser(owner));
}

} // namespace
} // namespace accounts

