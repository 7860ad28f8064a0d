#pragma once

#include "features/auth/models/account_deletion_scope.h"
#include "features/features_namespace.h"

namespace features::auth {

// What a deletion by one user would take away, as the impact sheet explains it: the user's own
// account, or the whole tenant with how many other users go with it.
struct AccountDeletionEligibility {
    AccountDeletionScope scope = AccountDeletionScope::personal;
    // 0 unless the scope is the tenant.
    int otherTenantUserCount = 0;

    friend bool operator==(const AccountDeletionEligibility &, const AccountDeletionEligibility &) = default;
};

} // namespace features::auth
