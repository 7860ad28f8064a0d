/*
 * Decides from a user's flags whether a feature opens. Root and managers pass each check, and for
 * others one of the listed flags is enough.
 */
#include "features/features_namespace.h"
#include "features/auth/utils/feature_access_policy.h"

#include "core/firebase/firebase_bootstrap.h"
#include "features/auth/domain/user_edit_policy.h"

namespace features::auth {

namespace {

bool isRoot(const AppUser &user)
{
    return UserEditPolicy::isRootUser(user);
}

} // namespace

bool FeatureAccessPolicy::isLocalOnlyMode()
{
    return !FirebaseBootstrap::isInitialized();
}

bool FeatureAccessPolicy::canAccessOffers(const std::optional<AppUser> &user)
{
    // The optional is tested first, so the short circuit keeps *user from being read without a
    // value.
    return user
           && (isRoot(*user) || user->isManager() || user->createQuotes() || user->viewAllRecords());
}

bool FeatureAccessPolicy::canAccessOrders(const std::optional<AppUser> &user)
{
    return user
           && (isRoot(*user) || user->isManager() || user->createOrders() || user->approveOrders()
               || user->viewAllRecords() || user->enterProductionStages()
               || user->enterAssemblyAndDelivery());
}

bool FeatureAccessPolicy::canAccessConfigurator(const std::optional<AppUser> &user)
{
    // Without a user the answer depends on Firebase alone: the configurator opens while it is not
    // initialised.
    if (!user)
        return isLocalOnlyMode();
    return isRoot(*user) || user->isManager() || user->createQuotes();
}

} // namespace features::auth
