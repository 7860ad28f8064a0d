#include "features/announcements/domain/announcement_send_status.h"

namespace features::announcements {

QString announcementSendStatusName(AnnouncementSendStatus status)
{
    switch (status) {
    case AnnouncementSendStatus::pending:
        return QStringLiteral("pending");
    case AnnouncementSendStatus::sent:
        return QStringLiteral("sent");
    case AnnouncementSendStatus::partial:
        return QStringLiteral("partial");
    case AnnouncementSendStatus::failed:
        return QStringLiteral("failed");
    }
    return QStringLiteral("pending");
}

AnnouncementSendStatus parseAnnouncementSendStatus(const QString &name)
{
    for (const AnnouncementSendStatus status : {AnnouncementSendStatus::sent, AnnouncementSendStatus::partial, AnnouncementSendStatus::failed}) {
        if (announcementSendStatusName(status) == name)
            return status;
    }
    return AnnouncementSendStatus::pending;
}

QString toString(AnnouncementSendStatus status)
{
    return QStringLiteral("AnnouncementSendStatus.") + announcementSendStatusName(status);
}

bool isFinalStatus(AnnouncementSendStatus status)
{
    return status != AnnouncementSendStatus::pending;
}

} // namespace features::announcements
