#pragma once

#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"

#include <QCoroTask>
#include <QString>

namespace features::auth {

class AuthController;

// Keeps the signed-in user's record and the settings store's manager flag in step with the
// tenant's user store while the application runs, and changes the signed-in person's password.
class AuthPermissionSync {
public:
    explicit AuthPermissionSync(AuthController &controller);

    // Publishes `user` when it is the signed-in user; anyone else's record changes nothing.
    void syncCurrentUser(const AppUser &user);
    // Re-reads the signed-in user's record from the tenant's users.
    QCoro::Task<void> refreshCurrentUserProfile();
    // Re-authenticates with the current password, sets the new one, then clears the user's
    // must-change flag. AuthSessionMissingException without a signed-in account with an address.
    QCoro::Task<void> changePassword(QString currentPassword, QString newPassword);

private:
    AuthController &controller_;
};

} // namespace features::auth
