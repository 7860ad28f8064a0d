#pragma once

#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"

#include <optional>

namespace features::settings {

// Who may open the company profile (the firm's root user and its managers) and the archive
// e-mail settings (the root user), only while the back end is in use (the two documents live
// there). The back end's rules say the same for the documents themselves.
class OfferSettingsAccessPolicy {
public:
    static bool canManageOfferSettings(const std::optional<auth::AppUser> &user);
    // The same test for the signed-in user.
    static bool currentUserCanManageOfferSettings();
    // The archive e-mail account is the root administrator's alone, while the back end is in use.
    static bool canManageArchiveEmail(const std::optional<auth::AppUser> &user);
    static bool currentUserCanManageArchiveEmail();
};

} // namespace features::settings
