#pragma once

#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"

#include <QCoroTask>

#include <memory>

namespace features::settings {

class UserSessionRevocationService;

// Switches a user between active and inactive in their global user record. Deactivating cuts
// the user's seat off first, so a signed-in device is dropped even if the flag write then fails.
class UserActivationService {
public:
    explicit UserActivationService(std::shared_ptr<UserSessionRevocationService> revocation = {});

    // Raises auth::UserEditPolicyException: cannotChangeActivationUnavailable without Firebase
    // or a global-user repository, cannotChangeActivation when the actor may not change the
    // target; while deactivating, the revocation's own refusals.
    QCoro::Task<void> setActivationStatus(auth::AppUser actor, bool isActive, auth::AppUser target);

private:
    std::shared_ptr<UserSessionRevocationService> revocation_;
};

} // namespace features::settings
