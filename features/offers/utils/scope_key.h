#pragma once

#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"

#include <QString>

#include <optional>

namespace features::offers {

// What a live list of the firm's records is kept for: the tenant's company id and the user's
// id joined by ":". None without a user or while no company is resolved, so a list never runs
// for half a session. The offers and orders lists share it.
std::optional<QString> scopeKey(const std::optional<auth::AppUser> &user);

} // namespace features::offers
