#pragma once

#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"
#include "features/notifications/domain/notification_preference_key.h"

#include <QList>

namespace features::notifications {

// Which notification switches a user sees: only the kinds of order event the user's rights
// touch.
class NotificationPreferenceVisibility {
public:
    static bool showOrders(const auth::AppUser &user);
    static bool showOrderRevisions(const auth::AppUser &user);
    static bool showProductionStages(const auth::AppUser &user);
    static bool showOrderCompletions(const auth::AppUser &user);
    static bool isVisible(NotificationPreferenceKey key, const auth::AppUser &user);
    static QList<NotificationPreferenceKey> visibleKeysFor(const auth::AppUser &user);
    static bool hasAnyVisible(const auth::AppUser &user);
};

} // namespace features::notifications
