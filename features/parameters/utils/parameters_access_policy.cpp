/*
 * Asks the user's record only when Firebase is up, else the device's manager switch; the form
 * without arguments feeds the current user into the same test.
 */
#include "features/features_namespace.h"
#include "features/parameters/utils/parameters_access_policy.h"

#include "core/firebase/firebase_bootstrap.h"
#include "core/stores/app_settings.h"
#include "features/auth/controllers/auth_controller.h"
#include "features/auth/domain/user_edit_policy.h"

namespace features::parameters {

bool ParametersAccessPolicy::canEditParameters(const std::optional<auth::AppUser> &user)
{
    if (!FirebaseBootstrap::isInitialized())
        return AppSettings::instance().isManager();
    // With the back end up, nobody signed in means a refusal, and the dereferences below need a
    // value.
    if (!user)
        return false;
    return auth::UserEditPolicy::isRootUser(*user) || user->isManager();
}

bool ParametersAccessPolicy::currentUserCanEditParameters()
{
    return canEditParameters(auth::AuthController::instance().currentUser());
}

} // namespace features::parameters
