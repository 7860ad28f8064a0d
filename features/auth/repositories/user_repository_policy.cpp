/*
 * Applies the user-administration guards as pure functions over the records passed in: nothing is
 * read or stored here. Creation normalises the record and cannot fail by itself, while an update
 * is refused with an exception or comes back adjusted by UserEditPolicy.
 */
#include "features/auth/repositories/user_repository_policy.h"
#include "features/features_namespace.h"

#include "features/auth/domain/user_edit_policy.h"
#include "features/auth/utils/user_edit_policy_exception.h"

namespace features::auth {

AppUser UserRepositoryPolicy::guardCreate(const AppUser &user)
{
    return UserEditPolicy::withManagerPermissions(user.withIsRoot(false));
}

AppUser UserRepositoryPolicy::guardUpdate(const QList<AppUser> &users, const std::optional<AppUser> &actor,
                                          const AppUser &stored, const AppUser &edited)
{
    // Judged on the stored record, so an edit that clears the root flag does not get round the
    // check; root may still edit itself.
    if (UserEditPolicy::isRootUser(stored) && !UserEditPolicy::isSelf(actor, stored))
        throw UserEditPolicyException(UserEditBlockReason::cannotEditRoot);
    if (UserEditPolicy::wouldRemoveLastManager(users, UserFormPermissions::fromUser(edited), stored))
        throw UserEditPolicyException(UserEditBlockReason::cannotDeleteLastManager);
    return UserEditPolicy::applyUpdateGuards(actor, stored, edited);
}

} // namespace features::auth
