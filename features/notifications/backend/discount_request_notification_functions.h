#pragma once

#include "cloud/functions/trigger_registry.h"
#include "features/features_namespace.h"

#include <QString>

namespace features::notifications {

// The back end's notices about discount requests. Registered by the process that hosts the
// back end.
//
// "notifyDiscountRequest" — runs after every write of
//   companies/{companyId}/{productId}/root/discount_requests/{id}:
//   - a request created pending puts a "discount_request_created" entry into the inbox of its
//     "assignedManagerUserId";
//   - a pending request answered "completed" or "rejected" puts a "discount_request_completed"
//     or "discount_request_rejected" entry into the inbox of its "requestedByUserId";
//   - anything else (a withdrawal, a write that leaves the status as it was) notifies nobody.
//   Each entry leads to the offer ("offer_detail" with "offerId") and carries the request's id,
//   the offer number and the customer. The entry is written through the inbox writer, so the
//   recipient's preferences decide as they do for every other entry.
class DiscountRequestNotificationFunctions {
public:
    static inline const QString kNotifyDiscountRequest = QStringLiteral("notifyDiscountRequest");
    static inline const QString kPattern = QStringLiteral("companies/{companyId}/{productId}/root/discount_requests/{id}");

    static void registerIn(cloud::TriggerRegistry &registry);
};

} // namespace features::notifications
