#pragma once

#include "cloud/functions/back_end_registry.h"
#include "features/features_namespace.h"

#include <QStringList>

namespace features::auth {

// The back end's rules for the accounts feature's collections: the mapping of an account to its
// firm (global_users), the firm's company document and product root, its user records and each
// user's seat and session history; and the index hints of the queries on them.
class AccountAccessRules {
public:
    // Limits of the fields a user may write into a user record.
    static constexpr int kMaxUserNameLength = 200;
    static constexpr int kMaxUserEmailLength = 254;
    static constexpr int kMaxPhotoUrlLength = 2048;
    // The Base64 text of the largest profile photo the application prepares (750,000 bytes).
    static constexpr int kMaxPhotoBase64Length = 1'000'000;

    // The permission flags of a user record.
    static const QStringList &permissionKeys();

    static void registerIn(cloud::BackEndRegistry &registry);
};

} // namespace features::auth
