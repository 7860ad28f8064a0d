/*
 * Holds two copies of a user's preferences, so that one can be edited and compared with the other.
 * An edit changes only the working copy; a finished load sets both, and a finished save moves the
 * baseline up to the values it wrote.
 */
#pragma once

#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"
#include "features/notifications/domain/notification_preferences.h"
#include "features/notifications/services/notification_preferences_service.h"

#include <QCoroTask>

namespace features::notifications {

// The notification preferences page's working copy and the value last loaded or saved.
class NotificationPreferencesController {
public:
    QCoro::Task<void> load(auth::AppUser user);
    QCoro::Task<void> save(auth::AppUser user);
    void setPreferenceLocal(bool value, NotificationPreferenceKey key);
    // Compares values rather than recording edits, so a switch flipped and flipped back leaves
    // nothing to save.
    bool hasUnsavedChanges() const { return working_ != baseline_; }

    const NotificationPreferences &baseline() const { return baseline_; }
    const NotificationPreferences &working() const { return working_; }

private:
    NotificationPreferencesService service_;
    NotificationPreferences baseline_;
    NotificationPreferences working_;
};

} // namespace features::notifications
