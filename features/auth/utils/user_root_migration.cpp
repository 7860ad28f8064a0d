/*
 * Raises the verified root administrator in a user list to root and manager, and copies the other
 * users unchanged. The returned flag tells whether the list differs from the one passed in.
 */
#include "features/auth/utils/user_root_migration.h"
#include "features/features_namespace.h"

#include "features/auth/services/auth_service.h"
#include "features/auth/domain/app_user_resolver.h"
#include "features/auth/domain/user_edit_policy.h"

namespace features::auth {

std::pair<bool, QList<AppUser>> UserRootMigration::apply(const QList<AppUser> &users)
{
    const QString root = UserEditPolicy::rootAdministratorEmail();
    // Without a configured address nobody can qualify; going on would compare users' addresses
    // with an empty text.
    if (root.isEmpty())
        return {false, users};
    bool changed = false;
    QList<AppUser> result;
    result.reserve(users.size());
    for (const AppUser &user : users) {
        // Both tests must pass: the normalised address equals the root one, and the authentication
        // service confirms this user's id for it.
        if (normalizeEmail(user.email()) != root || !AuthService::instance().isVerifiedAccount(user.id(), root)) {
            result.append(user);
            continue;
        }
        const AppUser promoted = user.withIsRoot(true)
                                     .withIsManager(true)
                                     .withViewAllRecords(true)
                                     .withCreateQuotes(true)
                                     .withCreateOrders(true)
                                     .withApproveOrders(true)
                                     .withEnterProductionStages(true)
                                     .withEnterAssemblyAndDelivery(true);
        // A user who already had these flags compares equal, so the list is not reported as
        // changed.
        changed = changed || !(promoted == user);
        result.append(promoted);
    }
    return {changed, result};
}

} // namespace features::auth
