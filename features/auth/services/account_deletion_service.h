#pragma once

#include "cloud/documents/value.h"
#include "features/auth/models/account_deletion_eligibility.h"
#include "features/auth/models/account_deletion_scope.h"
#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"

#include <QCoroTask>
#include <QString>

namespace features::auth {

// Deletes the signed-in account through the back end's "deleteAccount" function, after the
// password has been proven again. The back end decides the scope from the caller alone; this
// service only reports what it answered.
//
// Failures: AccountDeletionUnavailableException in the local-only mode; the authentication
// error of a wrong password; AccountDeletionAuthException when the function refused the caller
// as unauthenticated and AccountDeletionFailedException for any other refusal of the function.
class AccountDeletionService {
public:
    static AccountDeletionService &instance();
    static void resetForTesting();

    // The tenant's users read afresh, then the policy.
    QCoro::Task<AccountDeletionEligibility> evaluateEligibility(AppUser user);

    // `reauthenticate`, then `callDeleteFunction`.
    QCoro::Task<AccountDeletionScope> deleteAccount(QString email, QString password);
    // The first half: the back end is reachable and the password is the account's. The
    // authentication controller runs it before it gives anything of the session up.
    QCoro::Task<void> reauthenticate(QString email, QString password);
    // The second half: the back end removes the account (or the tenant).
    QCoro::Task<AccountDeletionScope> callDeleteFunction();

    // "tenant" exactly means the tenant; anything else (another value, another letter case, no
    // "scope") reads as personal.
    static AccountDeletionScope scopeOf(const cloud::MapValue &result);
};

} // namespace features::auth
