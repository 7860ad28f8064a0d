#pragma once

#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"

#include <QList>

#include <utility>

namespace features::auth {

// Gives the deployment's root administrator its rights: the user whose address is the
// root-administrator address gets the root flag, the manager flag and six permissions (the
// financial one is left as it is). Only the signed-in account whose ownership of the address
// the back end verified qualifies; a record merely holding the address does not.
class UserRootMigration {
public:
    // Whether a user changed, and the list with the changed users in place (order kept).
    static std::pair<bool, QList<AppUser>> apply(const QList<AppUser> &users);
};

} // namespace features::auth
