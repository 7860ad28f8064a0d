/*
 * Creates and deletes sign-in accounts on a second, named back-end app. Both public methods take
 * the same path: refuse when the back end is not initialised, fetch the shared app, do the account
 * work inside `caught`, sign out, and only then raise the failure or finish. The failure is held
 * back because C++ allows no `co_await` inside a catch handler, and the sign-out has to run in
 * either case.
 */
#include "features/auth/services/user_provisioning_service.h"
#include "features/features_namespace.h"

#include "cloud/backend/back_end.h"
#include "cloud/backend/firebase_options.h"
#include "cloud/accounts/account_client.h"
#include "cloud/back_end_exception.h"
#include "core/firebase/firebase_bootstrap.h"
#include "core/utils/caught.h"
#include "engine/channel_registry.h"
#include "features/auth/auth_errors.h"
#include "plugins/api/channel_names.h"

namespace features::auth {

namespace {

const QString kProvisioningApp = QString::fromLatin1(UserProvisioningService::kAppName);

// `error` must hold an exception, as rethrowing a null pointer is undefined. Any exception other
// than a back-end one answers false.
bool isCode(const std::exception_ptr &error, const char *code)
{
    try {
        std::rethrow_exception(error);
    } catch (const cloud::BackEndException &e) {
        return e.code() == QLatin1String(code);
    } catch (...) {
        return false;
    }
}

// The provisioning app, made with the default app's options the first time it is needed and
// kept for the rest of the process.
QCoro::Task<std::shared_ptr<cloud::BackEndSession>> provisioningApp()
{
    const auto core = engine::ChannelRegistry::instance().lookup<cloud::BackEnd>(
        QString::fromLatin1(plugins::channels::kFirebaseCore));
    std::shared_ptr<cloud::BackEndSession> existing;
    try {
        existing = core->app(kProvisioningApp);
    } catch (const cloud::BackEndException &e) {
        // "no-app" is the ordinary answer on first use and leaves `existing` empty; every other
        // code is a real failure.
        if (e.code() != QLatin1String("no-app"))
            throw;
    }
    if (existing)
        co_return existing;
    // This wait lets a second call get past the lookup above as well. Both then try to make the
    // app, and the one refused with "duplicate-app" takes the app the other has made.
    Caught<std::shared_ptr<cloud::BackEndSession>> made =
        co_await caught(core->initializeApp(cloud::FirebaseOptions::fromDeploymentSettings(), kProvisioningApp));
    if (!made.error)
        co_return *made.value;
    // Another provisioning made it while this one waited.
    if (isCode(made.error, "duplicate-app"))
        co_return core->app(kProvisioningApp);
    std::rethrow_exception(made.error);
}

QCoro::Task<QString> createOn(std::shared_ptr<cloud::AccountClient> auth, QString email, QString password)
{
    const cloud::AuthUser user = co_await auth->createUserWithEmailAndPassword(email, password);
    // An empty uid counts as a failure, so the caller never binds a user record to a blank id.
    if (user.uid.isEmpty())
        throw UserProvisioningFailedException();
    co_return user.uid;
}

// The deletion acts on whoever is signed in on this app, so the sign-in has to come first. If it
// fails, for example on a wrong password, nothing is deleted.
QCoro::Task<void> deleteOn(std::shared_ptr<cloud::AccountClient> auth, QString email, QString password)
{
    co_await auth->signInWithEmailAndPassword(email, password);
    co_await auth->deleteCurrentUser();
}

} // namespace

UserProvisioningService &UserProvisioningService::instance()
{
    static UserProvisioningService service;
    return service;
}

QCoro::Task<QString> UserProvisioningService::createAuthAccount(QString email, QString password)
{
    if (!FirebaseBootstrap::isInitialized())
        throw UserProvisioningUnavailableException();
    const std::shared_ptr<cloud::BackEndSession> app = co_await provisioningApp();
    const std::shared_ptr<cloud::AccountClient> auth = app->auth();
    Caught<QString> created = co_await caught(createOn(auth, email.trimmed(), password));
    // Signed out after a failure too: the next provisioning starts from nobody signed in.
    co_await auth->signOut();
    // Raised only after the sign-out, with its type and code intact, so the caller can still tell
    // an address in use from a weak password.
    if (created.error)
        std::rethrow_exception(created.error);
    co_return *created.value;
}

QCoro::Task<void> UserProvisioningService::deleteAuthAccount(QString email, QString password)
{
    if (!FirebaseBootstrap::isInitialized())
        throw UserProvisioningUnavailableException();
    const std::shared_ptr<cloud::BackEndSession> app = co_await provisioningApp();
    const std::shared_ptr<cloud::AccountClient> auth = app->auth();
    Caught<void> deleted = co_await caught(deleteOn(auth, email.trimmed(), password));
    // Needed above all when the sign-in worked and the deletion did not: the account would
    // otherwise stay signed in on the shared app.
    co_await auth->signOut();
    if (deleted.error)
        std::rethrow_exception(deleted.error);
}

} // namespace features::auth
