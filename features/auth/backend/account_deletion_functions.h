#pragma once

#include "cloud/functions/function_registry.h"
#include "features/features_namespace.h"

#include <QString>

namespace features::auth {

// The back end's account deletion. Registered by the process that hosts the back end; the
// client calls it by name through cloud::BackEndFunctions after it has re-authenticated.
//
// "deleteAccount" — removes the caller's account. Who calls comes from the sign-in alone; the
//   request carries no data that names a user or a firm.
//   - The root of a firm (its own user record has "isRoot" set) removes the whole firm: every
//     document under companies/{companyId}, the global user record and the account of every
//     member (an account whose global user record names the firm). Other firms are untouched.
//   - Anyone else removes only themself: their user record with everything under it (seat,
//     session history, notifications), their global user record and their account.
//   The account goes last, so a run that fails half-way can be repeated by the same caller.
//   Removing an account ends all of its sign-ins.
//   answer: "scope" ("tenant" or "personal"), "deletedDocuments" (integer),
//           "deletedAccounts" (integer).
//   fails:  "unauthenticated" (nobody signed in).
class AccountDeletionFunctions {
public:
    static inline const QString kDeleteAccount = QStringLiteral("deleteAccount");

    static void registerIn(cloud::FunctionRegistry &registry);
};

} // namespace features::auth
