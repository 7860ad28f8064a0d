#pragma once

#include "features/features_namespace.h"
#include "features/notifications/domain/notification_payload.h"

#include <QString>

#include <optional>

namespace features::notifications {

// The title, subtitle and body of the desktop notification made from an inbox entry: the back
// end's own texts when it wrote them, else what the payload's display fields say.
class NotificationDisplayCopy {
public:
    static QString resolveTitle(const std::optional<QString> &entryTitle, const NotificationPayload &payload);
    // Order number and work-order label, joined with " · " when both are there.
    static QString resolveSubtitle(const NotificationPayload &payload);
    // Up to three lines: the subtitle, the customer, and volume with material (else the entry
    // body); with none of them the entry body alone.
    static QString resolveAndroidBody(const std::optional<QString> &entryBody, const NotificationPayload &payload);
};

} // namespace features::notifications
