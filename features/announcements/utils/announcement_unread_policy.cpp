/*
 * Counts the inbox entries that have no read receipt, by one set lookup per entry; with no
 * receipts the count is the inbox size.
 */
#include "features/announcements/utils/announcement_unread_policy.h"

namespace features::announcements {

int AnnouncementUnreadPolicy::unreadCount(const QList<CompanyAnnouncement> &inbox, const QSet<QString> &readIds)
{
    int count = 0;
    for (const CompanyAnnouncement &announcement : inbox) {
        if (!readIds.contains(announcement.id()))
            ++count;
    }
    return count;
}

} // namespace features::announcements
