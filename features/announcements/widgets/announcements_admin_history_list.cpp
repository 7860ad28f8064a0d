#include "features/features_namespace.h"
#include "features/announcements/widgets/announcements_admin_history_list.h"

#include "features/announcements/services/announcement_service.h"
#include "features/announcements/utils/announcement_display_formatter.h"
#include "features/announcements/widgets/announcement_list_column.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QPointer>
#include <QVBoxLayout>

namespace features::announcements {

AnnouncementsAdminHistoryList::AnnouncementsAdminHistoryList(const AnnouncementService &service, OpenCallback onOpen,
                                                             QWidget *parent)
    : QWidget(parent)
    , onOpen_(std::move(onOpen))
{
    setObjectName(QStringLiteral("announcementsAdminHistoryList"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const QPointer<AnnouncementsAdminHistoryList> self(this);
    subscription_ = service.streamAdminAnnouncements(
        [self](const QList<CompanyAnnouncement> &announcements) {
            if (!self)
                return;
            self->announcements_ = announcements;
            self->rebuild();
        },
        // After an error the list shows its empty text.
        [self](std::exception_ptr) {
            if (!self)
                return;
            self->announcements_.clear();
            self->rebuild();
        });
    VyrelThemeScope::followTheme(this, [this] { rebuild(); });
    VyrelThemeScope::followLanguage(this, [this] { rebuild(); });
    rebuild();
}

AnnouncementsAdminHistoryList::~AnnouncementsAdminHistoryList()
{
    subscription_.cancel();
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
