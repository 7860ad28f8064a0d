#pragma once

#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"

#include <optional>

namespace features::shell {

// Which shell tabs a user may see, and which one opens first. Each tab follows the access rule
// of the feature it shows.
class AppShellTabPolicy {
public:
    static bool canAccessShellTab(int tab, const std::optional<auth::AppUser> &user);
    static int defaultShellTab(const std::optional<auth::AppUser> &user);
};

} // namespace features::shell
