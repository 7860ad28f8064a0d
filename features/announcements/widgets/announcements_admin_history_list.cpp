#include "features/features_namespace.h"
#include "features/announcements/widgets/announcements_admin_history_list.h"

#include "features/announcements/services/announcement_service.h"
#include "features/announcements/utils/announcement_display_formatter.h"
#include "features/announcements/widgets/announcement_list_empty_text.h"
#include "features/announcements/widgets/announcement_list_row.h"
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
    QLayout *column = layout();
    while (QLayoutItem *item = column->takeAt(0)) {
        if (QWidget *old = item->widget()) {
            old->hide();
            old->deleteLater();
        }
        delete item;
    }
    if (announcements_.isEmpty()) {
        column->addWidget(new AnnouncementListEmptyText(QStringLiteral("announcement_history_empty")));
        return;
    }
    for (qsizetype i = 0; i < announcements_.size(); ++i) {
        const CompanyAnnouncement &announcement = announcements_.at(i);
        AnnouncementListRow::Options row;
        row.title = announcement.title();
        row.bodyPreview = AnnouncementDisplayFormatter::bodyPreview(announcement.body());
        row.senderName = announcement.sentByDisplayName();
        row.dateText = AnnouncementDisplayFormatter::sentOrCreatedDateText(announcement.sentAt(), announcement.createdAt());
        row.targetingSummary = AnnouncementDisplayFormatter::targetingSummaryLabel(announcement.resolvedRecipientCount(),
                                                                                   announcement.targeting());
        row.status = announcement.status();
        row.showStatus = true;
        row.showDivider = i + 1 < announcements_.size();
        row.onTap = [this, announcement] {
            if (onOpen_)
                onOpen_(announcement);
        };
        column->addWidget(new AnnouncementListRow(std::move(row)));
    }
}

} // namespace features::announcements
