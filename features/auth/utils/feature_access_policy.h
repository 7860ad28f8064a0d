#pragma once

#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"

#include <optional>

namespace features::auth {

// Which features a user may open: the offers, the orders and the configurator. An absent user
// (nobody signed in) is denied everything except the configurator in the local-only mode.
class FeatureAccessPolicy {
public:
    static bool isLocalOnlyMode();
    static bool canAccessOffers(const std::optional<AppUser> &user);
    static bool canAccessOrders(const std::optional<AppUser> &user);
    static bool canAccessConfigurator(const std::optional<AppUser> &user);
};

} // namespace features::auth
