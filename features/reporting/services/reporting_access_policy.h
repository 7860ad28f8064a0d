#pragma once

#include "features/auth/models/app_user.h"
#include "features/features_namespace.h"

#include <optional>

namespace features::reporting {

// Who may see reports. Every test answers false when nobody is signed in.
class ReportingAccessPolicy {
public:
    // The root user and managers (who read every request), or anyone with a right that
    // produces figures: viewing all records, approving orders, production, assembly and
    // delivery, preparing quotes or orders.
    static bool canAccessReporting(const std::optional<auth::AppUser> &user);
};

} // namespace features::reporting
