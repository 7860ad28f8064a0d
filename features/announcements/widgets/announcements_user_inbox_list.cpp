#include "features/features_namespace.h"
#include "features/announcements/widgets/announcements_user_inbox_list.h"

#include "features/announcements/services/announcement_read_service.h"
#include "features/announcements/services/announcement_service.h"
#include "features/announcements/utils/announcement_display_formatter.h"
#include "features/announcements/widgets/announcement_list_column.h"

#include <QVBoxLayout>

namespace features::announcements {

AnnouncementsUserInboxList::AnnouncementsUserInboxList(const QString &uid, const AnnouncementService &announcements,
                                                       const AnnouncementReadService &reads, OpenCallback onOpen,
                                                       QWidget *parent)
    : QWidget(parent)
    , onOpen_(std::move(onOpen))
    , live_([this] { rebuild(); })
{
    setObjectName(QStringLiteral("announcementsUserInboxList"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Without the receipts every row is shown unread.
    live_.bind(readIds_, [&reads, &uid](auto onNext, auto onError) {
        return reads.streamReadAnnouncementIds(uid, std::move(onNext), std::move(onError));
    });
    live_.bind(announcements_, [&announcements, &uid](auto onNext, auto onError) {
        return announcements.streamInboxAnnouncements(uid, std::move(onNext), std::move(onError));
    });
    live_.followThemeAndLanguage(this);
}

void AnnouncementsUserInboxList::rebuild()
{
    AnnouncementListColumn::refill(
        layout(), announcements_, QStringLiteral("announcement_inbox_empty"),
        [this](const CompanyAnnouncement &announcement, AnnouncementListRow::Options &row) {
            row.dateText = AnnouncementDisplayFormatter::sentOrCreatedDateText(announcement.sentAt(), std::nullopt);
            row.unread = !readIds_.contains(announcement.id());
        },
        [this](const CompanyAnnouncement &announcement) {
            if (onOpen_)
                onOpen_(announcement);
        });
}

} // namespace features::announcements
