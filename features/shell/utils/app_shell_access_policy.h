#pragma once

#include "features/auth/models/app_user.h"
#include "features/features_namespace.h"

#include <optional>

namespace features::shell {

// Which shell tabs a user may see, and which one opens first. An absent user (nobody signed
// in) is denied everything except the configurator in the local-only mode.
class AppShellAccessPolicy {
public:
    static bool isLocalOnlyMode();
    static bool canAccessOffers(const std::optional<auth::AppUser> &user);
    static bool canAccessOrders(const std::optional<auth::AppUser> &user);
    static bool canAccessConfigurator(const std::optional<auth::AppUser> &user);
    static bool canAccessShellTab(int tab, const std::optional<auth::AppUser> &user);
    static int defaultShellTab(const std::optional<auth::AppUser> &user);
};

} // namespace features::shell
