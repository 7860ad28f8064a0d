#pragma once

#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"

#include <optional>

namespace features::parameters {

// Who may open the pricing parameters and write them: the firm's root user and its managers, as
// the signed-in user's record says now (not the manager flag this device remembered). Without
// the back end there is no signed-in user; the device's own manager switch decides there. The
// back end's rules refuse the same writes on the organisation settings document.
class ParametersAccessPolicy {
public:
    static bool canEditParameters(const std::optional<auth::AppUser> &user);
    // The same test for the signed-in user, at the moment of the call.
    static bool currentUserCanEditParameters();
};

} // namespace features::parameters
