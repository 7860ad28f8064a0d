/*
 * Answers who the current user is: a value set through setForTesting() wins, otherwise the
 * authentication controller is asked on each call.
 */
#include "features/features_namespace.h"
#include "features/auth/utils/current_user.h"

#include "features/auth/controllers/auth_controller.h"

namespace features::auth {

namespace {

// The outer optional says whether a value is set; an empty inner one stands for nobody signed in.
std::optional<std::optional<AppUser>> &override()
{
    static std::optional<std::optional<AppUser>> value;
    return value;
}

} // namespace

std::optional<AppUser> CurrentUser::get()
{
    if (override())
        return *override();
    return AuthController::instance().currentUser();
}

void CurrentUser::setForTesting(std::optional<std::optional<AppUser>> user)
{
    override() = std::move(user);
}

} // namespace features::auth
