#pragma once

#include "features/announcements/domain/company_announcement.h"
#include "features/features_namespace.h"

#include <QList>
#include <QSet>

namespace features::announcements {

class AnnouncementUnreadPolicy {
public:
    // The announcements of `inbox` whose id is not in `readIds`; receipts of announcements
    // outside the inbox change nothing.
    static int unreadCount(const QList<CompanyAnnouncement> &inbox, const QSet<QString> &readIds);
};

} // namespace features::announcements
