/*
 * Completes the permissions of managers in a user list, keeps the order, and reports whether a
 * record really changed.
 */
#include "features/auth/utils/user_manager_permission_migration.h"
#include "features/features_namespace.h"

namespace features::auth {

std::pair<bool, QList<AppUser>> UserManagerPermissionMigration::apply(const QList<AppUser> &users)
{
    bool changed = false;
    QList<AppUser> result;
    result.reserve(users.size());
    for (const AppUser &user : users) {
        if (!user.isManager()) {
            result.append(user);
            continue;
        }
        const AppUser completed = user.withAllPermissions();
        // A manager whose record was already complete compares equal and leaves the flag as it
        // was.
        changed = changed || !(completed == user);
        result.append(completed);
    }
    return {changed, result};
}

} // namespace features::auth
