/*
 * Gives account tests a whole back end inside the test process, plus helpers that turn coroutine
 * tasks into plain synchronous results. SetUp resets the process-wide singletons, serves one
 * shared back end on the engine's channels, runs the Firebase start-up step and opens an unchecked
 * store on the same database; TearDown takes this apart again for the next test. Tests act through
 * the controller and the accounts client, and use the unchecked store or AuthStore to prepare and
 * inspect data. The settings must be final before the back end is built, and the channels served
 * before the start-up step runs.
 */
#pragma once

#include "cloud/backend/account_client_provider.h"
#include "cloud/backend/back_end.h"
#include "cloud/backend/document_store_provider.h"
#include "cloud/backend/functions_provider.h"
#include "cloud/accounts/auth_store.h"
#include "cloud/accounts/account_client.h"
#include "cloud/deployment_settings.h"
#include "cloud/back_end_exception.h"
#include "cloud/documents/document_store.h"
#include "core/firebase/company_context.h"
#include "core/firebase/firebase_bootstrap.h"
#include "core/services/firebase_connectivity_guard.h"
#include "core/services/firebase_reachability_service.h"
#include "core/services/network_controller.h"
#include "core/startup/app_repository_registry.h"
#include "core/stores/app_settings.h"
#include "core/stores/local_preferences.h"
#include "core/utils/app_clock.h"
#include "engine/channel_registry.h"
#include "features/auth/controllers/auth_controller.h"
#include "features/auth/domain/app_user.h"
#include "features/auth/repositories/account_repositories.h"
#include "features/auth/services/auth_service.h"
#include "features/auth/services/tenant_registration_service.h"
#include "features/auth/services/tenant_resolver_service.h"
#include "features/auth/domain/user_edit_policy.h"
#include "plugins/api/channel_names.h"
#include "tests/core/support/fake_connectivity_channel.h"
#include "tests/support/registered_back_end.h"
#include "tests/support/test_support.h"
#include "ui/navigation/navigation_service.h"
#include "ui/shell/app_shell_controller.h"

#include <QApplication>
#include <QWidget>

#include <QCoroTask>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <exception>
#include <memory>
#include <optional>

using namespace features;
using namespace features::auth;

namespace accounts {

// Runs `task` to its end on a nested event loop; its failure, or null.
template <class T>
std::exception_ptr failureOf(QCoro::Task<T> task)
{
    std::exception_ptr error;
    // The task goes in as a parameter because parameters live in the coroutine's own frame. The
    // reference to `error` stays valid since waitFor returns only after the coroutine has ended.
    QCoro::waitFor([](QCoro::Task<T> t, std::exception_ptr &out) -> QCoro::Task<void> {
        try {
            co_await std::move(t);
        } catch (...) {
            out = std::current_exception();
        }
    }(std::move(task), error));
    return error;
}

// What a failure was: the type's name for our own exceptions, the code for back-end ones.
inline QString describe(std::exception_ptr error)
{
    // Success gives a null string, which callers test with isEmpty. Rethrowing a null
    // exception_ptr would be undefined behaviour.
    if (!error)
        return QString();
    // An exception_ptr can be inspected only by rethrowing it. Handlers are tried in order, so the
    // one for back-end exceptions has to stand above the general std::exception one.
    try {
        std::rethrow_exception(error);
    } catch (const cloud::BackEndException &e) {
        return e.code();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown");
    }
}

template <class T>
QString failureText(QCoro::Task<T> task)
{
    return describe(failureOf(std::move(task)));
}

// Turns a failed task into a std::runtime_error that carries the described failure. Uncaught, it
// ends the test there, so callers can use the result without checking it.
template <class T>
T valueOf(QCoro::Task<T> task)
{
    // The optional spares T a default constructor and stays empty when the awaited task throws.
    std::optional<T> result;
    std::exception_ptr error;
    QCoro::waitFor([](QCoro::Task<T> t, std::optional<T> &out, std::exception_ptr &err) -> QCoro::Task<void> {
        try {
            out.emplace(co_await std::move(t));
        } catch (...) {
            err = std::current_exception();
        }
    }(std::move(task), result, error));
    if (!result)
        throw std::runtime_error("task failed: " + describe(error).toStdString());
    return std::move(*result);
}

// Records a failure with its text but lets the test go on. A caller that depends on the step's
// effect still has to check for it.
inline void succeed(QCoro::Task<void> task)
{
    const QString failure = failureText(std::move(task));
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
}

// A whole installation on a temporary database: the back end served on its plugin channels the
// way the host serves it, the default app brought up by the real start-up step, a device
// network, and the local preferences in a temporary folder. A maintenance handle (no access
// rules) lets a test set up and inspect the store as its operator would.
class AccountsFixture : public ::testing::Test {
protected:
    static constexpr const char *kPassword = "s3cret-pass";

    void SetUp() override
    {
        // These objects outlive a test object, so whatever an earlier test left in them would
        // otherwise show up in this one.
        LocalPreferences::resetInstanceForTesting(dir.filePath(QStringLiteral("prefs")));
        CompanyContext::resetForTesting();
        AuthController::resetForTesting();
        AuthService::resetForTesting();
        FirebaseBootstrap::resetForTesting();
        FirebaseConnectivityGuard::resetForTesting();
        NetworkController::resetForTesting();
        AppShellController::resetForTesting();
        // An empty string is a set value, unlike the nullopt that TearDown passes. Tests that need
        // a root address set their own afterwards.
        UserEditPolicy::setRootAdministratorEmailForTesting(QString());
        AppRepositoryRegistry::resetForTesting();
        AccountRepositories::install();
        AppSettings::instance().setIsManager(false);

        // An empty environment keeps the variables of the machine running the tests out of the
        // settings.
        settings = cloud::DeploymentSettings::fromEnvironment(QProcessEnvironment());
        settings.databasePath = dir.filePath(QStringLiteral("korvaline.sqlite3"));
        settings.outboxDir = dir.filePath(QStringLiteral("outbox"));
        // Runs before the back end is built, so an override can still change any setting. A skip
        // or fatal failure inside it returns only from the override, hence the check that follows.
        chooseBackend(settings);
        if (IsSkipped() || HasFatalFailure())
            return;
        // The three providers below share this one object, so accounts, documents and functions
        // work on the same state.
        core = std::make_shared<cloud::BackEnd>(settings);
        testsupport::registerBackEndRules(*core);
        auto &channels = engine::ChannelRegistry::instance();
        channels.serve<cloud::BackEnd>(QString::fromLatin1(plugins::channels::kFirebaseCore), core);
        channels.serve<cloud::AccountClientProvider>(QString::fromLatin1(plugins::channels::kFirebaseAuth),
                                                    std::make_shared<cloud::AccountClientProvider>(core));
        channels.serve<cloud::DocumentStoreProvider>(QString::fromLatin1(plugins::channels::kCloudFirestore),
                                                 std::make_shared<cloud::DocumentStoreProvider>(core));
        channels.serve<cloud::FunctionsProvider>(QString::fromLatin1(plugins::channels::kCloudFunctions),
                                                 std::make_shared<cloud::FunctionsProvider>(core));
        network = FakeConnectivityChannel::serve();
        QCoro::waitFor(FirebaseBootstrap::initialize());
        // A fatal failure here keeps the test body from running, so tests can take the started app
        // for granted.
        ASSERT_TRUE(FirebaseBootstrap::isInitialized());
        // Uses the path that chooseBackend left in the settings, so this handle sees the same data
        // as the back end.
        store.emplace(cloud::DocumentStore::openUnchecked(settings.databasePath));
        controller().setHooks(recordingHooks());
    }

    void TearDown() override
    {
        // The client is checked for null because TearDown also runs when SetUp stopped early.
        // Signing out comes first, while the channels are still served.
        if (auth() && auth()->currentUser())
            QCoro::waitFor(auth()->signOut());
        AuthController::resetForTesting();
        AuthService::resetForTesting();
        FirebaseReachabilityService::setBackendForTesting(std::nullopt);
        TenantResolverService::setLegacyMigration(std::nullopt);
        AppRepositoryRegistry::resetForTesting();
        UserEditPolicy::setRootAdministratorEmailForTesting(std::nullopt);
        FirebaseBootstrap::resetForTesting();
        FirebaseConnectivityGuard::resetForTesting();
        NetworkController::resetForTesting();
        CompanyContext::resetForTesting();
        AppShellController::resetForTesting();
        auto &channels = engine::ChannelRegistry::instance();
        // The registry is process-wide. A channel left behind would still offer this test's back
        // end after its temporary database is gone.
        channels.withdraw(QString::fromLatin1(plugins::channels::kFirebaseCore));
        channels.withdraw(QString::fromLatin1(plugins::channels::kFirebaseAuth));
        channels.withdraw(QString::fromLatin1(plugins::channels::kCloudFirestore));
        channels.withdraw(QString::fromLatin1(plugins::channels::kCloudFunctions));
        FakeConnectivityChannel::withdraw();
        // Takes away a manual clock that a test may have installed; later tests would otherwise
        // wait for time that nobody advances.
        AppClock::setInstanceForTesting(nullptr);
        LocalPreferences::resetInstanceForTesting();
    }

    // Where the installation's back end runs: in this process on `settings`' database unless a
    // fixture points the settings at a server (and at the server's database for the operator).
    virtual void chooseBackend(cloud::DeploymentSettings &) {}

    static AuthController &controller() { return AuthController::instance(); }
    std::shared_ptr<cloud::AccountClient> auth() const { return AuthService::instance().client(); }

    // Hooks that record what the controller asked of its neighbours.
    AuthSessionHooks recordingHooks()
    {
        // The recording lambdas write to this fixture's `events`, so they must not be called after
        // it is destroyed. TearDown resets the controller before that.
        AuthSessionHooks hooks;
        hooks.releaseSession = [this](bool logout) -> QCoro::Task<void> {
            events << (logout ? QStringLiteral("release+logout") : QStringLiteral("release"));
            co_return;
        };
        hooks.resetListControllers = [this]() -> QCoro::Task<void> {
            events << QStringLiteral("reset lists");
            co_return;
        };
        hooks.scheduleFreshSignIn = [this](const QString &) { events << QStringLiteral("schedule fresh"); };
        hooks.scheduleColdStartRestore = [this](const QString &) { events << QStringLiteral("schedule restore"); };
        // The screens' side, as the application wires it.
        hooks.navigator = [] { return ui::NavigationService::navigator(); };
        hooks.resetToDefaultTab = [] { ui::AppShellController::instance().resetToDefaultTab(); };
        hooks.releaseInputFocus = [] {
            if (QWidget *focused = QApplication::focusWidget())
                focused->clearFocus();
        };
        return hooks;
    }

    // A new account, verified or not; signed out afterwards.
    QString createAccount(const QString &email, bool verified = true)
    {
        // The uid comes from the returned record, because after the sign-out below there is no
        // current user to ask.
        const cloud::AuthUser account =
            valueOf(auth()->createUserWithEmailAndPassword(email, QString::fromLatin1(kPassword)));
        QCoro::waitFor(auth()->signOut());
        if (verified)
            cloud::AuthStore::open(settings.databasePath)->setEmailVerified(account.uid, true);
        return account.uid;
    }

    // A firm signed up the way the sign-up page does it, its address verified; signed out.
    // Gives the company id and the founder's uid.
    std::pair<QString, QString> registerFirm(const QString &email)
    {
        TenantRegistrationService registration;
        succeed(registration.registerNewTenant(email, QString::fromLatin1(kPassword)));
        // Read before the sign-out, while the registration still has the founder signed in.
        const QString uid = auth()->currentUser()->uid;
        cloud::AuthStore::open(settings.databasePath)->setEmailVerified(uid, true);
        QCoro::waitFor(auth()->signOut());
        const cloud::DocumentSnapshot record = valueOf(store->doc(QStringLiteral("global_users/") + uid).get());
        return {record.get(QStringLiteral("companyId")).toString(), uid};
    }

    // A staff member of `company` as user administration would store it.
    QString addStaff(const QString &company, const QString &email, const cloud::MapValue &flags = {},
                     bool active = true, bool verified = true)
    {
        // The account comes first because its uid names both documents: the profile under the
        // company, and the global_users record that ties the account to that company.
        const QString uid = createAccount(email, verified);
        cloud::MapValue user = AppUser(uid, QStringLiteral("Staff"), email).toFirestore();
        // The flags are laid over the default profile, so an entry such as mustChangePassword
        // replaces the value that toFirestore wrote.
        for (const auto &[key, value] : flags)
            user[key] = value;
        succeed(store->doc(QStringLiteral("companies/%1/users/%2").arg(company, uid)).set(user));
        // `active` is stored only in this record, not in the tenant profile. With false, the
        // sign-in is refused as inactive.
        succeed(store->doc(QStringLiteral("global_users/") + uid)
                    .set({{QStringLiteral("companyId"), company},
                          {QStringLiteral("email"), email},
                          {QStringLiteral("productId"), QStringLiteral("modular_tank")},
                          {QStringLiteral("isActive"), active}}));
        return uid;
    }

    int count(const QString &collection)
    {
        return valueOf(store->collection(collection).get()).size();
    }

    // Declared first and so destroyed last: the store and the back end are let go before the
    // directory is removed.
    QTemporaryDir dir;
    cloud::DeploymentSettings settings;
    std::shared_ptr<cloud::BackEnd> core;
    std::shared_ptr<FakeConnectivityChannel> network;
    std::optional<cloud::DocumentStore> store;
    QStringList events;
};

} // namespace accounts
