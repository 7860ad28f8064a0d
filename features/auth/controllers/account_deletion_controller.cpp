/*
 * Gives the settings screen one shared, stateless object that passes its questions on to
 * FirebaseBootstrap and AccountDeletionService.
 */
#include "features/auth/controllers/account_deletion_controller.h"
#include "features/features_namespace.h"

#include "core/firebase/firebase_bootstrap.h"
#include "features/auth/services/account_deletion_service.h"

#include <memory>

namespace features::auth {

namespace {

std::unique_ptr<AccountDeletionController> &slot()
{
    // The function-local static is built on first use. After resetForTesting the pointer is empty
    // and instance() makes a new controller, so a reference kept from before must not be used
    // again.
    static std::unique_ptr<AccountDeletionController> controller;
    return controller;
}

} // namespace

AccountDeletionController &AccountDeletionController::instance()
{
    auto &controller = slot();
    if (!controller)
        controller = std::make_unique<AccountDeletionController>();
    return *controller;
}

void AccountDeletionController::resetForTesting()
{
    slot().reset();
}

bool AccountDeletionController::isAvailable() const
{
    return FirebaseBootstrap::isInitialized();
}

// The user is taken by value, so it lives in the coroutine across the wait.
QCoro::Task<AccountDeletionEligibility> AccountDeletionController::evaluateEligibility(AppUser user)
{
    const AccountDeletionEligibility eligibility = co_await AccountDeletionService::instance().evaluateEligibility(std::move(user));
    co_return eligibility;
}

} // namespace features::auth
