#pragma once

#include "features/auth/models/account_deletion_eligibility.h"
#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"

#include <QCoroTask>

namespace features::auth {

// What the settings row asks before it starts a deletion: whether deletion is possible at all
// (only with the back end), and what the user's deletion would take away.
class AccountDeletionController {
public:
    static AccountDeletionController &instance();
    static void resetForTesting();

    bool isAvailable() const;
    QCoro::Task<AccountDeletionEligibility> evaluateEligibility(AppUser user);
};

} // namespace features::auth
