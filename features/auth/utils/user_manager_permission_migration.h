#pragma once

#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"

#include <QList>

#include <utility>

namespace features::auth {

// Every manager holds all seven permissions; records written before a permission existed read
// it as not granted, and this fills them in.
class UserManagerPermissionMigration {
public:
    static std::pair<bool, QList<AppUser>> apply(const QList<AppUser> &users);
};

} // namespace features::auth
