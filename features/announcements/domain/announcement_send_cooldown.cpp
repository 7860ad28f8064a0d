#include "features/announcements/domain/announcement_send_cooldown.h"

#include <algorithm>

namespace features::announcements {

std::optional<std::chrono::milliseconds> AnnouncementSendCooldown::remaining(const std::optional<QDateTime> &newestCreatedAt,
                                                                           const QDateTime &now)
{
    if (!newestCreatedAt)
        return std::nullopt;
    const std::chrono::milliseconds elapsed(std::max<qint64>(0, newestCreatedAt->msecsTo(now)));
    if (elapsed >= kInterval)
        return std::nullopt;
    return std::chrono::duration_cast<std::chrono::milliseconds>(kInterval) - elapsed;
}

QString AnnouncementSendCooldown::formatRemaining(std::chrono::milliseconds remaining)
{
    const qint64 totalSeconds = remaining.count() / 1000;
    return QStringLiteral("%1:%2").arg(totalSeconds / 60).arg(totalSeconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace features::announcements
