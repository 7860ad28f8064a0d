/*
 * Passes loads and saves to the service and touches the two copies only after the awaited call has
 * succeeded.
 */
#include "features/notifications/controllers/notification_preferences_controller.h"
#include "features/features_namespace.h"

namespace features::notifications {

QCoro::Task<void> NotificationPreferencesController::load(auth::AppUser user)
{
    // A load that throws leaves both copies as they were; one that succeeds discards unsaved
    // edits.
    const NotificationPreferences loaded = co_await service_.load(user.id());
    baseline_ = loaded;
    working_ = loaded;
}

QCoro::Task<void> NotificationPreferencesController::save(auth::AppUser user)
{
    // Copied before the wait, so a switch flipped while the save runs stays in working_ and still
    // counts as unsaved afterwards.
    const NotificationPreferences saving = working_;
    co_await service_.save(user.id(), saving);
    baseline_ = saving;
}

void NotificationPreferencesController::setPreferenceLocal(bool value, NotificationPreferenceKey key)
{
    working_ = working_.copyWithKey(key, value);
}

} // namespace features::notifications
