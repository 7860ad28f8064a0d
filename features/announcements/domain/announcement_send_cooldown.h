#pragma once

#include "features/features_namespace.h"

#include <QDateTime>
#include <QString>

#include <chrono>
#include <optional>

namespace features::announcements {

// Five minutes between two announcements of a tenant, counted from the newest creation.
class AnnouncementSendCooldown {
public:
    static constexpr std::chrono::seconds kInterval{300};

    // What is left of the cooldown at `now`; none when it has passed or nothing was sent.
    // Never more than the whole interval: a newest moment ahead of `now` (a clock that ran
    // ahead when it was written) leaves the whole interval, not the time until that moment.
    static std::optional<std::chrono::milliseconds> remaining(const std::optional<QDateTime> &newestCreatedAt,
                                                             const QDateTime &now);
    // "m:ss", both parts truncated: 61.9 s gives "1:01".
    static QString formatRemaining(std::chrono::milliseconds remaining);
};

} // namespace features::announcements
