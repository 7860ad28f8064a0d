#include "features/features_namespace.h"
#include "features/announcements/widgets/announcements_admin_history_list.h"

#include "features/announcements/services/announcement_service.h"
#include "features/announcements/utils/announcement_display_formatter.h"
#include "features/announcements/widgets/announcement_list_column.h"

#include <QVBoxLayout>

namespace features::announcements {

AnnouncementsAdminHistoryList::AnnouncementsAdminHistoryList(const AnnouncementService &service, OpenCallback onOpen,
                                                             QWidget *parent)
    : QWidget(parent)
    , onOpen_(std::move(onOpen))
    , live_([this] { rebuild(); })
{
    setObjectName(QStringLiteral("announcementsAdminHistoryList"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // After an error the list shows its empty text.
    live_.bind(announcements_, [&service](auto onNext, auto onError) {
        return service.streamAdminAnnouncements(std::move(onNext), std::move(onError));
    });
    live_.followThemeAndLanguage(this);
}

void AnnouncementsAdminHistoryList::rebuild()
{
    AnnouncementListColumn::refill(
        layout(), announcements_, QStringLiteral("announcement_history_empty"),
        [this](const CompanyAnnouncement &announcement, AnnouncementListRow::Options &row) {
            row.dateText = AnnouncementDisplayFormatter::sentOrCreatedDateText(announcement.sentAt(), announcement.createdAt());
            row.targetingSummary = AnnouncementDisplayFormatter::targetingSummaryLabel(
                announcement.resolvedRecipientCount(), announcement.targeting());
            row.status = announcement.status();
            row.showStatus = true;
        },
        [this](const CompanyAnnouncement &announcement) {
            if (onOpen_)
                onOpen_(announcement);
        });
}

} // namespace features::announcements
