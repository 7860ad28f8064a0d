/*
 * Grants access from the given user record and from whether Firebase is initialized. The variants
 * without a parameter fetch the user from AuthController and pass it through the same tests, so
 * the two forms can't disagree.
 */
#include "features/features_namespace.h"
#include "features/settings/utils/offer_settings_access_policy.h"

#include "core/firebase/firebase_bootstrap.h"
#include "features/auth/controllers/auth_controller.h"
#include "features/auth/domain/user_edit_policy.h"

namespace features::settings {

bool OfferSettingsAccessPolicy::canManageOfferSettings(const std::optional<auth::AppUser> &user)
{
    // The empty user has to be refused here, since the next line dereferences it.
    if (!FirebaseBootstrap::isInitialized() || !user)
        return false;
    return auth::UserEditPolicy::isRootUser(*user) || user->isManager();
}

bool OfferSettingsAccessPolicy::currentUserCanManageOfferSettings()
{
    return canManageOfferSettings(auth::AuthController::instance().currentUser());
}

bool OfferSettingsAccessPolicy::canManageArchiveEmail(const std::optional<auth::AppUser> &user)
{
    return FirebaseBootstrap::isInitialized() && user && auth::UserEditPolicy::isRootUser(*user);
}

bool OfferSettingsAccessPolicy::currentUserCanManageArchiveEmail()
{
    return canManageArchiveEmail(auth::AuthController::instance().currentUser());
}

} // namespace features::settings
