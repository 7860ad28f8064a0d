/*
 * Picks the deletion scope from the user's root flag and counts whom a tenant deletion would also
 * reach.
 */
#include "features/auth/utils/account_deletion_policy.h"
#include "features/features_namespace.h"

namespace features::auth {

AccountDeletionEligibility AccountDeletionPolicy::evaluate(const QList<AppUser> &users, const AppUser &user)
{
    if (!user.isRoot())
        return {AccountDeletionScope::personal, 0};
    int others = 0;
    for (const AppUser &other : users) {
        // Compared by id, so three listed users including the root give 2.
        if (other.id() != user.id())
            ++others;
    }
    return {AccountDeletionScope::tenant, others};
}

} // namespace features::auth
