#pragma once

#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"

#include <QStringList>

#include <optional>

namespace features::announcements {

class AnnouncementPolicy {
public:
    // Root users and managers see every announcement; anyone else only those listing them.
    static bool canViewAnnouncementForUser(const QStringList &resolvedRecipientUids,
                                           const std::optional<auth::AppUser> &user);
};

} // namespace features::announcements
