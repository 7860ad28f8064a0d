#pragma once

#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"
#include "ui/theme/app_user_badge_colors.h"

#include <QList>
#include <QString>

namespace features::settings {

// One role badge of a users-list row: its translation key and its hue.
struct UsersBadgeLook {
    QString key;
    AppUserBadgeHue hue;
    bool operator==(const UsersBadgeLook &) const = default;
};

class UsersConstants {
public:
    // The stored root flag alone makes the root badge: the list shows what the record says.
    // A root or manager shows that one badge; anyone else one badge per permission held.
    static QList<UsersBadgeLook> badgesFor(const auth::AppUser &user);
};

} // namespace features::settings
