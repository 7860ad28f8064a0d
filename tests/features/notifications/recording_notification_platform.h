#pragma once

#include "core/utils/completer.h"
#include "features/notifications/services/desktop_notification_platform.h"
#include "features/notifications/notifications_errors.h"

#include <QList>

#include <optional>

namespace notificationstest {

// The test notifier: records what the desktop would show and clicks a shown notification. A
// test may hold the initialisation until it lets it go, or make the desktop lack notifications.
class RecordingNotificationPlatform : public features::notifications::DesktopNotificationPlatform {
public:
    QCoro::Task<void> initialize(features::notifications::DesktopNotificationIdentity identity, ClickHandler onClick) override
    {
        identity_ = identity;
        onClick_ = onClick;
        ++initializations;
        if (holdInitialization) {
            core::Completer<void> gate = *holdInitialization;
            co_await gate;
        }
        if (missing)
            throw features::notifications::DesktopNotificationPluginMissingException(QStringLiteral("test desktop"));
    }

    QCoro::Task<void> show(features::notifications::DesktopNotificationRequest request) override
    {
        shown.append(request);
        co_return;
    }

    void click(int index) { onClick_(shown.at(index).payload); }

    QList<features::notifications::DesktopNotificationRequest> shown;
    std::optional<core::Completer<void>> holdInitialization;
    bool missing = false;
    int initializations = 0;
    features::notifications::DesktopNotificationIdentity identity_;

private:
    ClickHandler onClick_;
};

} // namespace notificationstest
