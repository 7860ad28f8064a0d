/*
 * Returns the test override when one is set, and otherwise asks the authentication controller on
 * each call.
 */
#include "features/features_namespace.h"
#include "features/shell/utils/app_shell_current_user.h"

#include "features/auth/controllers/auth_controller.h"

namespace features::shell {

namespace {

std::optional<std::optional<auth::AppUser>> &override()
{
    // The outer optional says whether an override exists, the inner one whether it holds a user;
    // an empty inner value stands for nobody signed in.
    static std::optional<std::optional<auth::AppUser>> value;
    return value;
}

} // namespace

std::optional<auth::AppUser> AppShellCurrentUser::get()
{
    if (override())
        return *override();
    return auth::AuthController::instance().currentUser();
}

void AppShellCurrentUser::setForTesting(std::optional<std::optional<auth::AppUser>> user)
{
    override() = std::move(user);
}

} // namespace features::shell
