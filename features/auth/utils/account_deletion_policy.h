#pragma once

#include "features/auth/models/account_deletion_eligibility.h"
#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"

#include <QList>

namespace features::auth {

// Who takes what with them: the tenant's root takes the tenant, anyone else only their own
// account. Only the user's own root flag counts here, not the root e-mail setting: the back end
// decides by the same flag.
class AccountDeletionPolicy {
public:
    static AccountDeletionEligibility evaluate(const QList<AppUser> &users, const AppUser &user);
};

} // namespace features::auth
