/*
 * Runs account deletion as two steps, proof of the password and then the back-end call, which can
 * be used together or apart. Errors of the first step reach the caller as they are; those of the
 * second go through a mapping that reduces the function's own refusals to two kinds. The service
 * keeps no data between calls, and its process-wide instance is made on first use.
 */
#include "features/auth/services/account_deletion_service.h"
#include "features/features_namespace.h"

#include "cloud/back_end_exception.h"
#include "cloud/functions/back_end_functions.h"
#include "cloud/functions/functions_constants.h"
#include "core/firebase/firebase_bootstrap.h"
#include "core/firebase/firebase_service.h"
#include "core/services/firebase_connectivity_guard.h"
#include "core/startup/app_repository_registry.h"
#include "features/auth/auth_errors.h"
#include "features/auth/backend/account_deletion_functions.h"
#include "features/auth/repositories/user_repository.h"
#include "features/auth/services/auth_service.h"
#include "features/auth/utils/account_deletion_policy.h"

#include <exception>
#include <memory>

namespace features::auth {

namespace {

// Holds the instance in a pointer rather than as a plain static, so that it can be dropped and
// made again. References handed out before a reset are dangling afterwards.
std::unique_ptr<AccountDeletionService> &slot()
{
    static std::unique_ptr<AccountDeletionService> service;
    return service;
}

// The function's refusals in the two kinds the settings row tells apart.
[[noreturn]] void rethrowMapped(std::exception_ptr error)
{
    // Rethrowing is how the held error gets its type back. An error that is no BackEndException
    // matches no handler and leaves unchanged, so a caller can still meet other types.
    try {
        std::rethrow_exception(error);
    } catch (const cloud::BackEndException &e) {
        // An error raised by another plugin is not a refusal of the function and keeps its
        // original type and code.
        if (e.plugin() != QLatin1String(cloud::functions::kPlugin))
            throw;
        if (e.code() == QLatin1String(cloud::codes::kUnauthenticated))
            throw AccountDeletionAuthException();
        throw AccountDeletionFailedException();
    }
}

} // namespace

AccountDeletionService &AccountDeletionService::instance()
{
    auto &service = slot();
    if (!service)
        service = std::make_unique<AccountDeletionService>();
    return *service;
}

void AccountDeletionService::resetForTesting()
{
    slot().reset();
}

// The user list is fetched on every call, because the answer depends on the other users of the
// tenant, who may have changed since.
QCoro::Task<AccountDeletionEligibility> AccountDeletionService::evaluateEligibility(AppUser user)
{
    const QList<AppUser> users = co_await AppRepositoryRegistry::userRepository().getUsers();
    co_return AccountDeletionPolicy::evaluate(users, user);
}

QCoro::Task<AccountDeletionScope> AccountDeletionService::deleteAccount(QString email, QString password)
{
    // Must come first: a wrong password throws here, and the function that deletes is then not
    // called.
    co_await reauthenticate(std::move(email), std::move(password));
    const AccountDeletionScope scope = co_await callDeleteFunction();
    co_return scope;
}

QCoro::Task<void> AccountDeletionService::reauthenticate(QString email, QString password)
{
    if (!FirebaseBootstrap::isInitialized())
        throw AccountDeletionUnavailableException();
    // Access is checked before the password is sent, so a connectivity failure surfaces as such
    // and not as a failed sign-in.
    co_await FirebaseConnectivityGuard::requireAccess();
    co_await AuthService::instance().reauthenticateWithPassword(std::move(email), std::move(password));
}

QCoro::Task<AccountDeletionScope> AccountDeletionService::callDeleteFunction()
{
    // Checked again although `reauthenticate` does so too, since this half can be called on its
    // own.
    if (!FirebaseBootstrap::isInitialized())
        throw AccountDeletionUnavailableException();
    const cloud::FunctionCall callable =
        core::FirebaseService::instance().functions().callable(AccountDeletionFunctions::kDeleteAccount);
    cloud::MapValue result;
    std::exception_ptr failure;
    try {
        result = co_await callable.call();
    } catch (...) {
        failure = std::current_exception();
    }
    // Mapping waits until the handler has ended; `result` is read only when no failure was held.
    if (failure)
        rethrowMapped(failure);
    co_return scopeOf(result);
}

AccountDeletionScope AccountDeletionService::scopeOf(const cloud::MapValue &result)
{
    const auto scope = result.find(QStringLiteral("scope"));
    // The type is tested before the text, so a "scope" holding a number, for instance, falls
    // through to personal instead of being read as a string.
    if (scope != result.end() && scope->second.isString() && scope->second.toString() == QLatin1String("tenant"))
        return AccountDeletionScope::tenant;
    return AccountDeletionScope::personal;
}

} // namespace features::auth
