#pragma once

#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"
#include "features/notifications/domain/notification_preferences.h"

#include <QCoroTask>
#include <QString>

namespace features::notifications {

// One user's notification preferences document of the active firm.
class NotificationPreferencesService {
public:
    // The settings home offers the page only in cloud mode and with a switch to show.
    static bool isSettingsAvailableFor(const auth::AppUser &user);
    // The default without a firm (nothing is read); a stored flag of the wrong type fails.
    QCoro::Task<NotificationPreferences> load(QString uid) const;
    // Merges the four flags and the update time; fails without a firm.
    QCoro::Task<void> save(QString uid, NotificationPreferences preferences) const;
};

} // namespace features::notifications
