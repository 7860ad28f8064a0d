#pragma once

#include "features/auth/models/app_user.h"
#include "features/features_namespace.h"

#include <optional>

namespace features::shell {

// The user the shell is built for: the signed-in user of the authentication controller. Tests
// that drive the shell for a given user set it here instead of signing in.
class AppShellCurrentUser {
public:
    static std::optional<auth::AppUser> get();
    static void setForTesting(std::optional<std::optional<auth::AppUser>> user);
};

} // namespace features::shell
