#pragma once

#include "features/auth/domain/app_user.h"
#include "features/auth/domain/user_form_permissions.h"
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
    // Only a manager or the root administrator changes another user's permissions; nobody
    // changes their own, and nobody but root changes a manager's.
    static bool canEditPermissions(const std::optional<AppUser> &actor, const AppUser &target);
    // Governs the profile photo too. One's own name is always editable; another user's only by a
    // manager or root, and the root user's by nobody else.
    static bool canEditName(const std::optional<AppUser> &actor, const AppUser &target);
    // False for a root target unless it is the actor; true otherwise.
    static bool canOpenEditor(const std::optional<AppUser> &actor, const AppUser &target);
    // Also governs activation changes: a manager or root, acting on someone else who is not root.
    static bool canRevokeSession(const AppUser &actor, const AppUser &target);
    // Only a manager or root creates users, and an account under the root-administrator address
    // only the root administrator.
    static bool canCreateUser(const std::optional<AppUser> &actor, const QString &email);
    // The list in its order, root users left out unless the actor is root.
    static QList<AppUser> usersVisibleTo(const std::optional<AppUser> &actor, const QList<AppUser> &users);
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
