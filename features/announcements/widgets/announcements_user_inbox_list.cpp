#include "features/features_namespace.h"
#include "features/announcements/widgets/announcements_user_inbox_list.h"

#include "features/announcements/services/announcement_read_service.h"
#include "features/announcements/services/announcement_service.h"
#include "features/announcements/utils/announcement_display_formatter.h"
#include "features/announcements/widgets/announcement_list_column.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QPointer>
#include <QVBoxLayout>

namespace features::announcements {

AnnouncementsUserInboxList::AnnouncementsUserInboxList(const QString &uid, const AnnouncementService &announcements,
                                                       const AnnouncementReadService &reads, OpenCallback onOpen,
                                                       QWidget *parent)
    : QWidget(parent)
    , onOpen_(std::move(onOpen))
{
    setObjectName(QStringLiteral("announcementsUserInboxList"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const QPointer<AnnouncementsUserInboxList> self(this);
    reads_ = reads.streamReadAnnouncementIds(
        uid,
        [self](const QSet<QString> &ids) {
            if (!self)
                return;
            self->readIds_ = ids;
            self->rebuild();
        },
        // Without the receipts every row is shown unread.
        [self](std::exception_ptr) {
            if (!self)
                return;
            self->readIds_.clear();
            self->rebuild();
        });
    inbox_ = announcements.streamInboxAnnouncements(
        uid,
        [self](const QList<CompanyAnnouncement> &list) {
            if (!self)
                return;
            self->announcements_ = list;
            self->rebuild();
        },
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

AnnouncementsUserInboxList::~AnnouncementsUserInboxList()
{
    inbox_.cancel();
    reads_.cancel();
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
