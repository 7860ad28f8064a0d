/*
 * Changes a user's active flag after checking Firebase, the actor's rights and the repository, in
 * that order. Deactivation also runs the session revocation before the write; both steps are
 * awaited, so an exception from either reaches the caller.
 */
#include "features/features_namespace.h"
#include "features/settings/services/user_activation_service.h"

#include "core/firebase/firebase_bootstrap.h"
#include "core/startup/app_repository_registry.h"
#include "features/auth/repositories/global_user_repository.h"
#include "features/auth/domain/user_edit_policy.h"
#include "features/auth/utils/user_edit_policy_exception.h"
#include "features/settings/services/user_session_revocation_service.h"

namespace features::settings {

using auth::UserEditBlockReason;
using auth::UserEditPolicyException;

UserActivationService::UserActivationService(std::shared_ptr<UserSessionRevocationService> revocation)
    : revocation_(revocation ? std::move(revocation) : std::make_shared<UserSessionRevocationService>())
{
}

QCoro::Task<void> UserActivationService::setActivationStatus(auth::AppUser actor, bool isActive, auth::AppUser target)
{
    if (!FirebaseBootstrap::isInitialized())
        throw UserEditPolicyException(UserEditBlockReason::cannotChangeActivationUnavailable);
    // The right to revoke a session also decides about activation, in both directions.
    if (!auth::UserEditPolicy::canRevokeSession(actor, target))
        throw UserEditPolicyException(UserEditBlockReason::cannotChangeActivation);
    auth::GlobalUserRepository *globalUsers = AppRepositoryRegistry::globalUserRepository();
    // Checked before the revocation, so that no seat is cut off when there is nowhere to write the
    // flag.
    if (!globalUsers)
        throw UserEditPolicyException(UserEditBlockReason::cannotChangeActivationUnavailable);
    // The seat goes first: should the flag write fail, the device is cut off all the same and
    // the record stays active, which a second attempt completes.
    if (!isActive)
        co_await revocation_->revokeSession(actor, target);
    // Reached directly when activating. When deactivating, a revocation that throws leaves the
    // flag unwritten.
    co_await globalUsers->updateIsActive(target.id(), isActive);
}

} // namespace features::settings
