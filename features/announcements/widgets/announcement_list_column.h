#pragma once

#include "features/announcements/domain/company_announcement.h"
#include "features/announcements/widgets/announcement_list_row.h"
#include "features/features_namespace.h"

#include <QList>

#include <functional>

class QLayout;

namespace features::announcements {

// Refills the column of an announcement list: the empty text when there is nothing to show, else
// one row per announcement with its title, preview, sender and a divider between rows. Each list
// adds what only it shows (date, status, unread mark) through `completeRow`.
class AnnouncementListColumn {
public:
    using CompleteRow = std::function<void(const CompanyAnnouncement &, AnnouncementListRow::Options &)>;
    using TapCallback = std::function<void(const CompanyAnnouncement &)>;

    static void refill(QLayout *column, const QList<CompanyAnnouncement> &announcements, const QString &emptyKey,
                       const CompleteRow &completeRow, const TapCallback &onTap);
};

} // namespace features::announcements
