#pragma once

#include "features/features_namespace.h"
#include "features/notifications/domain/notification_payload.h"
#include "features/notifications/services/notification_navigation_hooks.h"

#include <QCoroTask>

#include <optional>

namespace features::notifications {

// Where a notification click leads. A payload of a firm that is not the signed-in one (or one
// that arrives before the navigator is up) waits in a single slot until the next sign-in
// processes it; only the latest waits.
class NotificationNavigationService {
public:
    static NotificationNavigationService &instance();
    // Tests: the next instance() is a fresh service.
    static void resetForTesting();

    void setHooks(NotificationNavigationHooks hooks) { hooks_ = std::move(hooks); }
    // Each feature that owns a target screen sets its own entry.
    NotificationNavigationHooks &hooks() { return hooks_; }

    // Failures of the offer look-up propagate; nothing is left pending then.
    QCoro::Task<void> openPayload(NotificationPayload payload);
    QCoro::Task<void> processPendingIfNeeded();

    const std::optional<NotificationPayload> &pendingPayload() const { return pending_; }

private:
    NotificationNavigationService() = default;

    QCoro::Task<void> openOrder(NotificationPayload payload, auth::AppUser user);
    QCoro::Task<void> openOffer(NotificationPayload payload, auth::AppUser user);
    QCoro::Task<void> openAnnouncement(NotificationPayload payload);

    NotificationNavigationHooks hooks_;
    std::optional<NotificationPayload> pending_;
};

} // namespace features::notifications
