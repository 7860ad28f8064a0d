#pragma once

#include "features/auth/models/app_user.h"
#include "features/auth/utils/user_form_permissions.h"
#include "features/features_namespace.h"

#include <QList>
#include <QString>

#include <optional>

namespace features::auth {

// Side-effect-free rules over user records: who counts as the tenant's root administrator, who
// may change whose permissions, and the final shaping of an edited user before it is stored.
// The actor is the signed-in user performing the operation (none when nobody is signed in).
class UserEditPolicy {
public:
    // The root flag is set; or the user's address is the deployment's root-administrator
    // address and the user is the signed-in account whose ownership of that address the back
    // end has verified. An address in a record proves nothing by itself: anyone can hold an
    // unverified account of any address.
    static bool isRootUser(const AppUser &user);
    static bool isSelf(const std::optional<AppUser> &actor, const AppUser &target);
    static bool canEditPermissions(const std::optional<AppUser> &actor, const AppUser &target);
    static bool canShareConfiguratorPrice(const std::optional<AppUser> &user);
    // The stored user is a manager, the new permissions drop the manager flag, and the list
    // holds at most one manager.
    static bool wouldRemoveLastManager(const QList<AppUser> &users, const UserFormPermissions &permissions,
                                       const AppUser &stored);
    // A manager gets all seven permissions; anyone else is returned unchanged.
    static AppUser withManagerPermissions(const AppUser &user);
    // The record that may be written when `actor` saves `proposed` over `stored`.
    static AppUser applyUpdateGuards(const std::optional<AppUser> &actor, const AppUser &stored,
                                     const AppUser &proposed);

    // The deployment's root-administrator address, normalised; empty matches nobody.
    static QString rootAdministratorEmail();
    // Tests: replaces the deployment setting; nullopt puts it back.
    static void setRootAdministratorEmailForTesting(std::optional<QString> email);
};

} // namespace features::auth
