/*
 * Maps a user's rights to the notification switches that concern them. The show tests hold the
 * rules, isVisible picks the test for a key, and both the list and the any-check go through it.
 */
#include "features/notifications/domain/notification_preference_visibility.h"
#include "features/features_namespace.h"

#include "features/auth/domain/user_edit_policy.h"

namespace features::notifications {

bool NotificationPreferenceVisibility::showOrders(const auth::AppUser &user)
{
    return auth::UserEditPolicy::isRootUser(user) || user.isManager() || user.viewAllRecords() || user.approveOrders()
        || user.createOrders();
}

// Whoever passes showOrders passes this too; the one right it adds is enterProductionStages.
bool NotificationPreferenceVisibility::showProductionStages(const auth::AppUser &user)
{
    return auth::UserEditPolicy::isRootUser(user) || user.isManager() || user.viewAllRecords() || user.createOrders()
        || user.approveOrders() || user.enterProductionStages();
}

bool NotificationPreferenceVisibility::showOrderRevisions(const auth::AppUser &user)
{
    // The widest of the tests: a user whose only right is enterAssemblyAndDelivery sees this
    // switch and no other.
    return showOrders(user) || user.enterProductionStages() || user.enterAssemblyAndDelivery();
}

bool NotificationPreferenceVisibility::showOrderCompletions(const auth::AppUser &user)
{
    return showOrders(user) || showProductionStages(user);
}

bool NotificationPreferenceVisibility::isVisible(NotificationPreferenceKey key, const auth::AppUser &user)
{
    switch (key) {
    case NotificationPreferenceKey::orders:
        return showOrders(user);
    case NotificationPreferenceKey::orderRevisions:
        return showOrderRevisions(user);
    case NotificationPreferenceKey::productionStages:
        return showProductionStages(user);
    case NotificationPreferenceKey::orderCompletions:
        return showOrderCompletions(user);
    }
    // Reached only by a value outside the enum.
    return false;
}

QList<NotificationPreferenceKey> NotificationPreferenceVisibility::visibleKeysFor(const auth::AppUser &user)
{
    QList<NotificationPreferenceKey> keys;
    // Walks the fixed array, so the result keeps the order of the switches. A user with only
    // enterProductionStages gets orderRevisions, productionStages and orderCompletions.
    for (NotificationPreferenceKey key : kNotificationPreferenceKeys) {
        if (isVisible(key, user))
            keys.append(key);
    }
    return keys;
}

bool NotificationPreferenceVisibility::hasAnyVisible(const auth::AppUser &user)
{
    return !visibleKeysFor(user).isEmpty();
}

} // namespace features::notifications
