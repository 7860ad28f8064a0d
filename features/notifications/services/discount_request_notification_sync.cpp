/*
 * Passes discount request notifications on to the offers list and ignores all others, comparing
 * the payload's type with three known ones.
 */
#include "features/notifications/services/discount_request_notification_sync.h"
#include "features/features_namespace.h"

#include "features/offers/controllers/offers_list_controller.h"

namespace features::notifications {

bool DiscountRequestNotificationSync::isDiscountRequestType(const NotificationPayload &payload)
{
    const QString type = payload.type().value_or(QString());
    return type == QLatin1String(NotificationPayload::kTypeDiscountRequestCreated)
        || type == QLatin1String(NotificationPayload::kTypeDiscountRequestCompleted)
        || type == QLatin1String(NotificationPayload::kTypeDiscountRequestRejected);
}

// The payload is taken by value, so the coroutine owns it across the wait.
QCoro::Task<void> DiscountRequestNotificationSync::apply(NotificationPayload payload)
{
    if (!isDiscountRequestType(payload))
        co_return;
    // The offer id is handed on unchecked and may be absent.
    QCoro::Task<void> sync = offers::OffersListController::instance().syncDiscountRequestsFromNotification(payload.offerId());
    co_await std::move(sync);
}

} // namespace features::notifications
