#include "core/services/firebase_connectivity_blocked_exception.h"
#include "features/auth/controllers/auth_gate_status_reporter.h"
#include "features/auth/controllers/auth_permission_sync.h"
#include "features/auth/repositories/firestore_user_repository.h"
#include "features/auth/services/auth_email_not_verified_exception.h"
#include "features/auth/services/auth_user_inactive_exception.h"
#include "features/auth/services/auth_user_not_registered_exception.h"
#include "features/auth/services/tenant_resolution_exception.h"
#include "tests/core/support/log_capture.h"
#include "tests/core/support/manual_clock.h"
#include "tests/features/auth/accounts_fixture.h"

namespace accounts {
namespace {

template <class E>
bool is(std::exception_ptr error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const E &) {
        return true;
    } catch (...) {
    }
    return false;
}

class AuthControllerTest : public AccountsFixture {
protected:
    void expectSignedOutState(const char *what)
    {
        EXPECT_FALSE(controller().currentUser().has_value()) << what;
        EXPECT_FALSE(controller().isSignedIn()) << what;
        EXPECT_FALSE(CompanyContext::instance().isResolved()) << what;
        EXPECT_FALSE(AppSettings::instance().isManager()) << what;
        EXPECT_FALSE(controller().isLoading()) << what;
    }

    std::exception_ptr signIn(const QString &email) { return failureOf(controller().signIn(email, QString::fromLatin1(kPassword))); }
};

TEST_F(AuthControllerTest, SignInPublishesTheFoundersRecordAndSelectsItsTenant)
{
    const auto [company, uid] = registerFirm(QStringLiteral("owner@firm.test"));
    QStringList reported;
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
    EXPECT_EQ(reported, QStringList({"auth_gate_looking_up_account", "auth_gate_activating_workspace",
                                     "auth_gate_loading_user_profile"}));
}

TEST_F(AuthControllerTest, AnUnverifiedFounderIsHeldAtVerificationWithoutAUser)
{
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
    EXPECT_FALSE(failureOf(controller().finalizeSessionAfterEmailVerification()));
    EXPECT_TRUE(controller().currentUser().has_value());
    EXPECT_FALSE(controller().pendingEmailVerification());
}

TEST_F(AuthControllerTest, RefusedSignInsSignTheAccountOutAndLeaveNoSession)
{
    const auto [company, founder] = registerFirm(QStringLiteral("owner@firm.test"));
    const QString gone = addStaff(company, QStringLiteral("gone@firm.test"));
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
    FirebaseConnectivityGuard::resetForTesting();
    FirebaseReachabilityService::setBackendForTesting(FirebaseReachabilityService::Backend{
        []() -> QCoro::Task<void> {
            throw cloud::FirebaseException(QStringLiteral("cloud_firestore"), QStringLiteral("unavailable"), QStringLiteral("down"));
            co_return;
        },
        []() -> QCoro::Task<void> { co_return; }});
    auto clock = std::make_shared<ManualClock>();
    AppClock::setInstanceForTesting(clock);

    QStringList reported;
    AuthGateStatusReporter::setListener([&](const QString &key) { reported << key; });
    std::optional<std::exception_ptr> outcome;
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
    EXPECT_TRUE(is<FirebaseConnectivityBlockedException>(*outcome)) << describe(*outcome).toStdString();
    EXPECT_FALSE(controller().currentUser().has_value());
    EXPECT_FALSE(CompanyContext::instance().isResolved());
    EXPECT_FALSE(controller().isLoading());
}

TEST_F(AuthControllerTest, ColdStartRestoresTheSignedInAccount)
{
    const auto [company, uid] = registerFirm(QStringLiteral("owner@firm.test"));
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
    ASSERT_TRUE(testsupport::waitUntil([&] { return reported.contains(QStringLiteral("auth_gate_looking_up_account")); }));
    AuthGateStatusReporter::clearListener();
    reported.clear();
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
    ASSERT_TRUE(testsupport::waitUntil([&] { return reported.contains(QStringLiteral("auth_gate_activating_workspace")); }));
    AuthGateStatusReporter::clearListener();
    ASSERT_TRUE(testsupport::waitUntil([] { return !CompanyContext::instance().isResolved(); }));
    EXPECT_FALSE(controller().currentUser().has_value());
}

TEST_F(AuthControllerTest, EveryTeardownLeavesNoUserNoTenantAndTheManagerFlagOff)
{
    const auto [company, uid] = registerFirm(QStringLiteral("owner@firm.test"));
    struct Row {
        const char *name;
        std::function<QCoro::Task<void>()> run;
        const char *release;
        bool accountSignedOut;
    };
    const Row rows[] = {
        {"sign-out", [] { return AuthController::instance().signOut(); }, "release+logout", true},
        {"pending verification", [] { return AuthController::instance().signOutFromPendingEmailVerification(); }, "release", true},
        {"revocation", [] { return AuthController::instance().signOutFromRemoteSessionRevocation(); }, "release", true},
        {"deletion",
         []() -> QCoro::Task<void> {
             co_await AuthController::instance().deleteAccount(QStringLiteral("owner@firm.test"), QString::fromLatin1(kPassword));
         },
         "release+logout", false},
    };
    for (const Row &row : rows) {
        AuthSessionHooks hooks = recordingHooks();
        hooks.deleteAccount = [this](QString, QString) -> QCoro::Task<AccountDeletionScope> {
            events << QStringLiteral("delete account");
            co_return AccountDeletionScope::personal;
        };
        controller().setHooks(hooks);
        ASSERT_FALSE(signIn(QStringLiteral("owner@firm.test"))) << row.name;
        ASSERT_TRUE(CompanyContext::instance().isResolved());
        LocalPreferences::instance().setValues({{QStringLiteral("has_synced_restore_credential"), true},
                                                {QStringLiteral("has_synced_restore_credential_uid"), uid}});
        AppShellController::instance().selectTab(AppShellController::kSettingsTab);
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

TEST_F(AuthControllerTest, ASignInDuringASlowRevocationIsNotUndone)
{
    registerFirm(QStringLiteral("owner@firm.test"));
    ASSERT_FALSE(signIn(QStringLiteral("owner@firm.test")));

    Completer<void> listsReset;
    AuthSessionHooks hooks = recordingHooks();
    hooks.resetListControllers = [listsReset]() -> QCoro::Task<void> { co_await listsReset; };
    controller().setHooks(hooks);
    bool revoked = false;
    [](bool &done) -> QCoro::Task<void> {
        co_await AuthController::instance().signOutFromRemoteSessionRevocation();
        done = true;
    }(revoked);
    ASSERT_FALSE(revoked);

    // The person signs in again while the revocation is still resetting the lists.
    hooks.resetListControllers = {};
    controller().setHooks(hooks);
    ASSERT_FALSE(signIn(QStringLiteral("owner@firm.test")));
    listsReset.complete();
    ASSERT_TRUE(testsupport::waitUntil([&] { return revoked; }));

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

    sync.syncCurrentUser(AppUser(clerk, QStringLiteral("Clerk"), QStringLiteral("clerk@firm.test")));
    EXPECT_EQ(controller().currentUser()->id(), uid);
    EXPECT_TRUE(AppSettings::instance().isManager());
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
    EXPECT_TRUE(failureOf(sync.changePassword(QStringLiteral("wrong-one"), QStringLiteral("n3w-pass!"))));
    EXPECT_TRUE(controller().currentUser()->mustChangePassword());
    succeed(sync.changePassword(QString::fromLatin1(kPassword), QStringLiteral("n3w-pass!")));
    EXPECT_FALSE(controller().currentUser()->mustChangePassword());
    EXPECT_FALSE(valueOf(store->doc(QStringLiteral("companies/%1/users/%2").arg(company, clerk)).get())
                     .get(QStringLiteral("mustChangePassword"))
                     .toBool());
    EXPECT_FALSE(controller().isLoading());
}

} // namespace
} // namespace accounts
