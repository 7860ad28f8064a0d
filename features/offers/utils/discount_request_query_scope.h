#pragma once

#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"

#include <QString>

#include <optional>

namespace features::offers {

// Whose discount requests the offers list's badges are read for.
class DiscountRequestQueryScope {
public:
    // Root users and managers.
    static bool canReadAllRequests(const auth::AppUser &user);
    // None for every requester (no user, or one who reads all); else the user's own id.
    static std::optional<QString> requesterFilterUserId(const std::optional<auth::AppUser> &user);
};

} // namespace features::offers
