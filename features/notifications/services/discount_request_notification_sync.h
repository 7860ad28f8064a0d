#pragma once

#include "features/features_namespace.h"
#include "features/notifications/domain/notification_payload.h"

#include <QCoroTask>

namespace features::notifications {

// Brings the offer list's discount-request badges up to date when a discount-request
// notification is opened; other notifications leave them alone.
class DiscountRequestNotificationSync {
public:
    static bool isDiscountRequestType(const NotificationPayload &payload);
    static QCoro::Task<void> apply(NotificationPayload payload);
};

} // namespace features::notifications
