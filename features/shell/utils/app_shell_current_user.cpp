#include "features/shell/utils/app_shell_current_user.h"

#include "features/auth/controllers/auth_controller.h"

namespace {

std::optional<std::optional<AppUser>> &override()
{
    static std::optional<std::optional<AppUser>> value;
    return value;
}

} // namespace

std::optional<AppUser> AppShellCurrentUser::get()
{
    if (override())
        return *override();
    return AuthController::instance().currentUser();
}

void AppShellCurrentUser::setForTesting(std::optional<std::optional<AppUser>> user)
{
    override() = std::move(user);
}
