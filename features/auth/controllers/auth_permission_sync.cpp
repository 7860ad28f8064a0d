/*
 * Works directly on the private state of the controller it is given, as its friend. Profile
 * changes are published only when their id matches the signed-in user. A password change shows as
 * the controller's busy flag and ends by clearing the must-change mark.
 */
#include "features/auth/controllers/auth_permission_sync.h"
#include "features/features_namespace.h"

#include "core/firebase/firebase_bootstrap.h"
#include "features/auth/auth_errors.h"
#include "features/auth/controllers/auth_controller.h"
#include "features/auth/repositories/user_repository.h"
#include "features/auth/services/auth_service.h"
#include "features/auth/domain/app_user_resolver.h"

#include <QScopeGuard>

namespace features::auth {

AuthPermissionSync::AuthPermissionSync(AuthController &controller)
    : controller_(controller)
{
}

void AuthPermissionSync::syncCurrentUser(const AppUser &user)
{
    if (!controller_.currentUser_ || controller_.currentUser_->id() != user.id())
        return;
    controller_.publishUser(user);
}

QCoro::Task<void> AuthPermissionSync::refreshCurrentUserProfile()
{
    if (!controller_.currentUser_)
        co_return;
    // The id is copied because the user can change while the list loads; `syncCurrentUser`
    // compares again, so a late answer for someone who has left is dropped.
    const QString id = controller_.currentUser_->id();
    const QList<AppUser> users = co_await controller_.userRepository().getUsers();
    if (const std::optional<AppUser> user = resolveAppUserById(users, id))
        syncCurrentUser(*user);
}

QCoro::Task<void> AuthPermissionSync::changePassword(QString currentPassword, QString newPassword)
{
    if (!FirebaseBootstrap::isInitialized())
        co_return;
    AuthService &auth = AuthService::instance();
    const std::optional<cloud::AuthUser> account = auth.currentFirebaseUser();
    if (!account || account->email.trimmed().isEmpty())
        throw AuthSessionMissingException();
    controller_.setLoading(true);
    // Drops the busy flag on every exit, including a wrong current password that throws.
    const auto done = qScopeGuard([this] { controller_.setLoading(false); });
    co_await auth.reauthenticateWithPassword(account->email, currentPassword);
    co_await auth.updatePassword(newPassword);
    if (controller_.currentUser_ && controller_.currentUser_->mustChangePassword()) {
        const AppUser cleared = controller_.currentUser_->withMustChangePassword(false);
        // The store goes first: if this write throws, the published record still carries the mark,
        // although the password has already changed.
        co_await controller_.userRepository().clearMustChangePassword(cleared.id());
        controller_.publishUser(cleared);
    }
}

} // namespace features::auth
