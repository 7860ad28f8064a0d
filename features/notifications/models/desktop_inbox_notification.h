#pragma once

#include "features/features_namespace.h"
#include "features/notifications/domain/notification_payload.h"

#include <QString>

#include <optional>

namespace features::notifications {

// One inbox entry ready to show: where it leads, and the back end's own texts when it wrote
// them.
struct DesktopInboxNotification {
    NotificationPayload payload;
    std::optional<QString> title;
    std::optional<QString> body;
};

} // namespace features::notifications
