/*
 * Forwards account operations to the authentication client, which is looked up anew for each
 * operation and not stored. Without a client or a current user, queries answer empty or false, a
 * reload or sign-out does nothing, and the remaining operations throw. The three sign-in paths
 * share one wrapper that can retry after a keychain failure. The first use also registers this
 * service as the source of the signed-in account for SignedInAccount.
 */
#include "features/auth/services/auth_service.h"
#include "features/features_namespace.h"

#include "cloud/backend/account_client_provider.h"
#include "cloud/accounts/account_client.h"
#include "cloud/back_end_exception.h"
#include "core/firebase/firebase_bootstrap.h"
#include "core/utils/app_clock.h"
#include "engine/channel_registry.h"
#include "features/auth/auth_errors.h"
#include "features/auth/domain/auth_constants.h"
#include "features/auth/services/auth_keychain_recovery.h"
#include "features/auth/domain/app_user_resolver.h"
#include "features/auth/domain/signed_in_account.h"
#include "plugins/api/channel_names.h"

namespace features::auth {

namespace {

// A resettable pointer, so that tests can start from a new service; references taken before the
// reset must not be used after it.
std::unique_ptr<AuthService> &slot()
{
    static std::unique_ptr<AuthService> service;
    return service;
}

} // namespace

AuthService &AuthService::instance()
{
    auto &service = slot();
    if (!service) {
        // The constructor is private, which std::make_unique could not reach.
        service.reset(new AuthService());
        // The source calls `instance()` each time instead of capturing the service, so it stays
        // valid after a reset. The slot is already filled here, so a call to the source finds the
        // service.
        SignedInAccount::setSource([] { return instance().currentFirebaseUser(); });
    }
    return *service;
}

void AuthService::resetForTesting()
{
    slot().reset();
}

// Null is the mark of the local-only mode on which the other methods branch.
std::shared_ptr<cloud::AccountClient> AuthService::client() const
{
    if (!FirebaseBootstrap::isInitialized())
        return nullptr;
    return engine::ChannelRegistry::instance()
        .lookup<cloud::AccountClientProvider>(QString::fromLatin1(plugins::channels::kFirebaseAuth))
        ->instanceFor();
}

// For calls that need a client but no signed-in user, such as the sign-ins; the local-only mode
// ends in the exception.
std::shared_ptr<cloud::AccountClient> AuthService::requireClient() const
{
    auto auth = client();
    if (!auth)
        throw AuthSessionMissingException();
    return auth;
}

std::optional<cloud::AuthUser> AuthService::currentFirebaseUser() const
{
    const auto auth = client();
    return auth ? auth->currentUser() : std::nullopt;
}

bool AuthService::isCurrentUserEmailVerified() const
{
    const auto user = currentFirebaseUser();
    return user && user->emailVerified;
}

// Passes the current account, or none, to the shared rule, so that the comparison lives in one
// place.
bool AuthService::isVerifiedAccount(const QString &uid, const QString &normalizedEmail) const
{
    return SignedInAccount::isVerifiedAccount(currentFirebaseUser(), uid, normalizedEmail);
}

QCoro::Task<void> AuthService::reloadCurrentUser()
{
    const auto auth = client();
    if (!auth || !auth->currentUser())
        co_return;
    try {
        QCoro::Task<void> reload = reloadForTesting_ ? reloadForTesting_() : auth->reload();
        co_await AppClock::instance().withTimeout(std::move(reload),
                                                  std::chrono::milliseconds(AuthConstants::kReloadLimitMs));
    } catch (const cloud::BackEndException &e) {
        // The account can vanish between the check above and the back end's answer; that ends like
        // having no user at the start. Other errors, a timeout among them, reach the caller.
        if (e.code() != QLatin1String("no-current-user"))
            throw;
    }
}

// Takes `call` by value, so it lives in the coroutine's frame and can be run a second time after
// the suspensions in between.
QCoro::Task<cloud::AuthUser> AuthService::withKeychainRecovery(std::function<QCoro::Task<cloud::AuthUser>()> call)
{
    // Held outside the handler because C++ does not allow co_await inside a catch block, and the
    // recovery has to be awaited.
    std::exception_ptr keychainError;
    try {
        co_return co_await call();
    } catch (const cloud::BackEndException &e) {
        if (!AuthKeychainRecovery::instance().isKeychainError(e))
            throw;
        keychainError = std::current_exception();
    }
    const bool recovered = co_await AuthKeychainRecovery::instance().recover();
    // The caller sees the keychain error that started this, not a trace of the failed recovery.
    if (!recovered)
        std::rethrow_exception(keychainError);
    try {
        co_await requireClient()->signOut();
    } catch (...) {
        // The retry below decides the outcome; a failed sign-out changes nothing about it.
    }
    // There is one retry and no loop: whatever this second run throws, another keychain error
    // included, goes to the caller.
    co_return co_await call();
}

QCoro::Task<cloud::AuthUser> AuthService::signInWithEmailAndPassword(QString email, QString password)
{
    const auto auth = requireClient();
    // Captures copies of the client, address and password, so that a retry sends exactly what the
    // first attempt sent.
    std::function<QCoro::Task<cloud::AuthUser>()> call = [auth, email = email.trimmed(), password]() {
        return auth->signInWithEmailAndPassword(email, password);
    };
    co_return co_await withKeychainRecovery(std::move(call));
}

QCoro::Task<cloud::AuthUser> AuthService::createUserWithEmailAndPassword(QString email, QString password)
{
    const auto auth = requireClient();
    // Same shape as the sign-in: the address is trimmed once, when the lambda is made, and both
    // attempts use it.
    std::function<QCoro::Task<cloud::AuthUser>()> call = [auth, email = email.trimmed(), password]() {
        return auth->createUserWithEmailAndPassword(email, password);
    };
    co_return co_await withKeychainRecovery(std::move(call));
}

QCoro::Task<cloud::AuthUser> AuthService::signInWithCustomToken(QString token)
{
    const auto auth = requireClient();
    // The token goes out as given, without trimming.
    std::function<QCoro::Task<cloud::AuthUser>()> call = [auth, token]() { return auth->signInWithCustomToken(token); };
    co_return co_await withKeychainRecovery(std::move(call));
}

QCoro::Task<void> AuthService::sendEmailVerification()
{
    const auto auth = client();
    if (!auth || !auth->currentUser())
        throw AuthSessionMissingException();
    co_await auth->sendEmailVerification();
}

// Asks for a client but no current user, since a person who forgot the password is not signed in.
QCoro::Task<void> AuthService::sendPasswordResetEmail(QString email)
{
    const auto auth = client();
    if (!auth)
        throw PasswordResetUnavailableException();
    co_await auth->sendPasswordResetEmail(email.trimmed());
}

QCoro::Task<void> AuthService::reauthenticateWithPassword(QString email, QString password)
{
    const auto auth = client();
    // Proving the password again concerns an existing session, so it does not open one: without a
    // current user it throws before any call.
    if (!auth || !auth->currentUser())
        throw AuthSessionMissingException();
    co_await auth->reauthenticateWithPassword(email.trimmed(), password);
}

QCoro::Task<void> AuthService::updatePassword(QString newPassword)
{
    const auto auth = client();
    if (!auth || !auth->currentUser())
        throw AuthSessionMissingException();
    co_await auth->updatePassword(newPassword);
}

// Has no current-user check, so with a client the request is passed on even when nobody is signed
// in.
QCoro::Task<void> AuthService::signOut()
{
    const auto auth = client();
    if (!auth)
        co_return;
    co_await auth->signOut();
}

QCoro::Task<void> AuthService::deleteCurrentUser()
{
    const auto auth = client();
    if (!auth || !auth->currentUser())
        throw AuthSessionMissingException();
    co_await auth->deleteCurrentUser();
}

} // namespace features::auth
