/*
 * Ends a target user's active session on an administrator's behalf and records who did it. The
 * checks come first, then the administrator's device and address are collected, and only then are
 * the two writes made, one after the other.
 */
#include "features/features_namespace.h"
#include "features/settings/services/user_session_revocation_service.h"

#include "core/firebase/firebase_bootstrap.h"
#include "core/startup/app_repository_registry.h"
#include "features/auth/repositories/session_repository.h"
#include "features/auth/services/device_context_service.h"
#include "features/auth/services/device_identity_service.h"
#include "features/auth/services/session_ip_service.h"
#include "features/auth/domain/user_edit_policy.h"
#include "features/auth/utils/user_edit_policy_exception.h"

namespace features::settings {

using auth::UserEditBlockReason;
using auth::UserEditPolicyException;

// A null argument is replaced by the default service, so both members can be used without a check.
UserSessionRevocationService::UserSessionRevocationService(std::shared_ptr<auth::DeviceContextService> deviceContext,
                                                           std::shared_ptr<auth::SessionIpService> ipService)
    : deviceContext_(deviceContext ? std::move(deviceContext)
                                   : std::make_shared<auth::DeviceContextService>(std::make_shared<auth::DeviceIdentityService>()))
    , ipService_(ipService ? std::move(ipService) : std::make_shared<auth::SessionIpService>())
{
}

QCoro::Task<void> UserSessionRevocationService::revokeSession(auth::AppUser actor, auth::AppUser target)
{
    if (!FirebaseBootstrap::isInitialized())
        throw UserEditPolicyException(UserEditBlockReason::cannotRevokeSessionUnavailable);
    if (!auth::UserEditPolicy::canRevokeSession(actor, target))
        throw UserEditPolicyException(UserEditBlockReason::cannotRevokeSession);
    auth::SessionRepository *sessions = AppRepositoryRegistry::sessionRepository();
    if (!sessions)
        throw UserEditPolicyException(UserEditBlockReason::cannotRevokeSessionUnavailable);

    // The administrator's own device and address go into the target's history.
    const auth::SessionDeviceContext context = co_await deviceContext_->collect();
    // Fetched before the first write, so an exception while collecting leaves the session
    // untouched. An absent address does not stop the revocation; the empty optional is passed on
    // to the event.
    const std::optional<QString> ip = co_await ipService_->fetchPublicIp();
    // The revocation comes before its history entry. If the entry then fails, the session is
    // already revoked and the caller still gets the exception.
    co_await sessions->revokeActiveSessionByAdmin(actor.name(), actor.id(), target.id());
    // The argument order differs from the call above: here the target's id comes first, then the
    // actor's id and name.
    co_await sessions->appendSessionEvent(context, ip, auth::SessionEventType::adminRevoked, target.id(), actor.id(),
                                          actor.name());
}

} // namespace features::settings
