#pragma once

#include "features/auth/models/app_user.h"
#include "features/features_namespace.h"

#include <optional>

namespace features::auth {

// The eight flags that the user form edits: the manager flag and the seven permissions.
struct UserFormPermissions {
    bool isManager = false;
    bool viewAllRecords = false;
    bool viewFinancialRecords = false;
    bool createQuotes = false;
    bool createOrders = false;
    bool approveOrders = false;
    bool enterProductionStages = false;
    bool enterAssemblyAndDelivery = false;

    // All false for no user.
    static UserFormPermissions fromUser(const std::optional<AppUser> &user);

    friend bool operator==(const UserFormPermissions &, const UserFormPermissions &) = default;
};

} // namespace features::auth
