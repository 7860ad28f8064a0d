/*
 * Empties a list's column and fills it again from the announcements, with each row's options put
 * together here and finished by the caller's completeRow.
 */
#include "features/features_namespace.h"
#include "features/announcements/widgets/announcement_list_column.h"

#include "features/announcements/utils/announcement_display_formatter.h"
#include "features/announcements/widgets/announcement_list_empty_text.h"

#include <QLayout>
#include <QWidget>

namespace features::announcements {

void AnnouncementListColumn::refill(QLayout *column, const QList<CompanyAnnouncement> &announcements,
                                    const QString &emptyKey, const CompleteRow &completeRow, const TapCallback &onTap)
{
    while (QLayoutItem *item = column->takeAt(0)) {
        if (QWidget *old = item->widget()) {
            // Deletion waits for the event loop, as a tap on one of these rows may have led here;
            // hiding removes the row from view at once.
            old->hide();
            old->deleteLater();
        }
        delete item;
    }
    if (announcements.isEmpty()) {
        column->addWidget(new AnnouncementListEmptyText(emptyKey));
        return;
    }
    for (qsizetype i = 0; i < announcements.size(); ++i) {
        const CompanyAnnouncement &announcement = announcements.at(i);
        AnnouncementListRow::Options row;
        row.title = announcement.title();
        row.bodyPreview = AnnouncementDisplayFormatter::bodyPreview(announcement.body());
        row.senderName = announcement.sentByDisplayName();
        // Runs before the divider and the tap are set, so a list can change the title, preview or
        // sender but not those two.
        completeRow(announcement, row);
        // With three announcements, rows 0 and 1 get a divider and row 2 does not.
        row.showDivider = i + 1 < announcements.size();
        // The row keeps its own copies, since it outlives this call and the list passed to it.
        row.onTap = [onTap, announcement] { onTap(announcement); };
        column->addWidget(new AnnouncementListRow(std::move(row)));
    }
}

} // namespace features::announcements
