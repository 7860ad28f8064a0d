/*
 * Decides from a user record, the acting user and the signed-in account who may see, create or
 * change whom. The checks on other users build on isRootUser, which compares normalised addresses
 * and then asks SignedInAccount for proof. applyUpdateGuards turns the name and permission checks
 * into a whole record, putting back the stored fields that the actor may not touch. The only state
 * held here is the override of the root address, and the address is worked out anew on each call,
 * so a change takes effect at once.
 */
#include "features/auth/domain/user_edit_policy.h"
#include "features/features_namespace.h"

#include "core/utils/installation_settings.h"
#include "features/auth/domain/app_user_resolver.h"
#include "features/auth/domain/signed_in_account.h"

#include <algorithm>

namespace features::auth {

namespace {

// The function-local static is built on first use, so it does not depend on the order in which
// globals are initialised. The reference lets the setter write the same object that the reader
// sees.
std::optional<QString> &rootEmailOverride()
{
    static std::optional<QString> value;
    return value;
}

} // namespace

QString UserEditPolicy::rootAdministratorEmail()
{
    // The test is on the optional, not on its text, so an override holding an empty string still
    // replaces the deployment setting.
    if (const auto &value = rootEmailOverride())
        return normalizeEmail(*value);
    return normalizeEmail(core::InstallationSettings::current().rootAdministratorEmail);
}

void UserEditPolicy::setRootAdministratorEmailForTesting(std::optional<QString> email)
{
    rootEmailOverride() = std::move(email);
}

bool UserEditPolicy::isRootUser(const AppUser &user)
{
    if (user.isRoot())
        return true;
    const QString root = rootAdministratorEmail();
    // Without the empty check, a deployment with no root address would match a record that has no
    // address either.
    if (root.isEmpty() || normalizeEmail(user.email()) != root)
        return false;
    // The proof exists only for the signed-in account, so another user's record with this address
    // is not root through the address; for that record only the flag above counts.
    return SignedInAccount::isVerifiedAccount(user.id(), root);
}

bool UserEditPolicy::isSelf(const std::optional<AppUser> &actor, const AppUser &target)
{
    return actor && actor->id() == target.id();
}

bool UserEditPolicy::canEditPermissions(const std::optional<AppUser> &actor, const AppUser &target)
{
    if (!actor)
        return false;
    // Tested before the root rules, so that even root cannot change its own permissions.
    if (isSelf(actor, target))
        return false;
    if (isRootUser(target))
        return false;
    // Must come before the manager test below, which would otherwise keep root from changing a
    // manager.
    if (isRootUser(*actor))
        return true;
    if (target.isManager())
        return false;
    // Rights are handed out by those who hold the rights to hand out, whatever screen led here.
    return actor->isManager();
}

bool UserEditPolicy::canEditName(const std::optional<AppUser> &actor, const AppUser &target)
{
    if (!actor)
        return false;
    // Comes before the root test so that root can still rename itself.
    if (isSelf(actor, target))
        return true;
    if (isRootUser(target))
        return false;
    return actor->isManager() || isRootUser(*actor);
}

bool UserEditPolicy::canOpenEditor(const std::optional<AppUser> &actor, const AppUser &target)
{
    return !isRootUser(target) || isSelf(actor, target);
}

bool UserEditPolicy::canRevokeSession(const AppUser &actor, const AppUser &target)
{
    return (actor.isManager() || isRootUser(actor)) && actor.id() != target.id() && !isRootUser(target);
}

bool UserEditPolicy::canCreateUser(const std::optional<AppUser> &actor, const QString &email)
{
    // Also turns away an absent actor, which is what makes the dereference of actor below valid.
    if (!canShareConfiguratorPrice(actor))
        return false;
    const QString root = rootAdministratorEmail();
    // Whoever holds that address becomes root once verified, so only root may hand it out.
    if (!root.isEmpty() && normalizeEmail(email) == root)
        return isRootUser(*actor);
    return true;
}

QList<AppUser> UserEditPolicy::usersVisibleTo(const std::optional<AppUser> &actor, const QList<AppUser> &users)
{
    if (actor && isRootUser(*actor))
        return users;
    QList<AppUser> visible;
    for (const AppUser &user : users) {
        if (!isRootUser(user))
            visible.append(user);
    }
    return visible;
}

bool UserEditPolicy::canShareConfiguratorPrice(const std::optional<AppUser> &user)
{
    if (!user)
        return false;
    return user->isManager() || isRootUser(*user);
}

bool UserEditPolicy::wouldRemoveLastManager(const QList<AppUser> &users, const UserFormPermissions &permissions,
                                            const AppUser &stored)
{
    if (!stored.isManager() || permissions.isManager)
        return false;
    // With two managers in the list, 2 <= 1 is false and the demotion may go ahead; with one, or
    // with an empty list, the result is true.
    const auto managers = std::count_if(users.begin(), users.end(), [](const AppUser &u) { return u.isManager(); });
    return managers <= 1;
}

AppUser UserEditPolicy::withManagerPermissions(const AppUser &user)
{
    return user.isManager() ? user.withAllPermissions() : user;
}

AppUser UserEditPolicy::applyUpdateGuards(const std::optional<AppUser> &actor, const AppUser &stored,
                                          const AppUser &proposed)
{
    if (isRootUser(stored) && !isSelf(actor, stored))
        return stored;
    // A user's own edit starts from the stored record, so a changed address or permission in the
    // proposal is dropped.
    if (isSelf(actor, stored)) {
        return stored.withName(proposed.name().trimmed())
            .withProfilePhotoUrl(proposed.profilePhotoUrl())
            .withProfilePhotoBase64(proposed.profilePhotoBase64());
    }
    // An edit of someone else starts from the proposal, so whatever must not change has to be put
    // back explicitly, here and in the two blocks below.
    AppUser result = proposed.withEmail(stored.email())
                         .withIsRoot(stored.isRoot())
                         .withMustChangePassword(stored.mustChangePassword());
    if (!canEditName(actor, stored)) {
        result = result.withName(stored.name())
                     .withProfilePhotoUrl(stored.profilePhotoUrl())
                     .withProfilePhotoBase64(stored.profilePhotoBase64());
    }
    // When one manager who is not root edits another, the name check passes and this one fails:
    // the new name stays and the eight flags return to their stored values.
    if (!canEditPermissions(actor, stored)) {
        result = result.withIsManager(stored.isManager())
                     .withViewAllRecords(stored.viewAllRecords())
                     .withViewFinancialRecords(stored.viewFinancialRecords())
                     .withCreateQuotes(stored.createQuotes())
                     .withCreateOrders(stored.createOrders())
                     .withApproveOrders(stored.approveOrders())
                     .withEnterProductionStages(stored.enterProductionStages())
                     .withEnterAssemblyAndDelivery(stored.enterAssemblyAndDelivery());
    }
    // Runs last because it needs the final manager flag. A proposal with the manager flag on and
    // createQuotes off ends with createQuotes on.
    return withManagerPermissions(result);
}

} // namespace features::auth
