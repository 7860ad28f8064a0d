#pragma once

#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"

#include <optional>

namespace features::auth {

// The user the screens are built for: the signed-in user of the authentication controller. Tests
// that drive a screen for a given user set it here instead of signing in.
class CurrentUser {
public:
    static std::optional<AppUser> get();
    static void setForTesting(std::optional<std::optional<AppUser>> user);
};

} // namespace features::auth
