#pragma once

#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"

#include <QList>

#include <optional>

namespace features::auth {

// The two guards that user administration runs before it stores a user: creation never makes a
// root user, and an update never touches the root user on someone else's behalf nor removes the
// tenant's last manager.
class UserRepositoryPolicy {
public:
    // The user to store: never root, and a manager with all seven permissions.
    static AppUser guardCreate(const AppUser &user);
    // The user to store, or UserEditPolicyException (cannotEditRoot, cannotDeleteLastManager).
    static AppUser guardUpdate(const QList<AppUser> &users, const std::optional<AppUser> &actor,
                               const AppUser &stored, const AppUser &edited);
};

} // namespace features::auth
