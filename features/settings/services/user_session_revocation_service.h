#pragma once

#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"

#include <QCoroTask>

#include <memory>

namespace features::auth {
class DeviceContextService;
class SessionIpService;
} // namespace features::auth

namespace features::settings {

// Cuts a user off the device they are signed in on: marks their seat revoked by the acting
// administrator and records the revocation, with the administrator's own device and address, in
// the user's session history. The back end revokes the user's sign-ins when the seat is marked.
class UserSessionRevocationService {
public:
    // Without services the process-wide device context and the deployment's IP lookup.
    explicit UserSessionRevocationService(std::shared_ptr<auth::DeviceContextService> deviceContext = {},
                                          std::shared_ptr<auth::SessionIpService> ipService = {});

    // Raises auth::UserEditPolicyException: cannotRevokeSessionUnavailable without Firebase or a
    // session repository, cannotRevokeSession when the actor may not cut the target off.
    QCoro::Task<void> revokeSession(auth::AppUser actor, auth::AppUser target);

private:
    std::shared_ptr<auth::DeviceContextService> deviceContext_;
    std::shared_ptr<auth::SessionIpService> ipService_;
};

} // namespace features::settings
