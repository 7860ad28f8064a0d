/*
 * Shows the delivery figures as a column of rows that is thrown away and built anew on every
 * change. The setters, the toggle and a language change each store their state first and then call
 * rebuild(), which reads the announcement, the names and the expanded flag. The card around the
 * rows is made once, so only its content is replaced. Tapping the toggle row destroys that same
 * row, which is why old widgets are deleted later and not at once.
 */
#include "features/features_namespace.h"
#include "features/announcements/widgets/announcement_detail_admin_stats.h"

#include "common/dashboard/dashboard_grouped_list_row.h"
#include "core/localization/label_count_translation.h"
#include "core/localization/label_translation.h"
#include "features/announcements/utils/announcement_display_formatter.h"
#include "features/announcements/widgets/announcement_detail_meta_row.h"
#include "features/announcements/widgets/announcement_section_card.h"
#include "ui/theme/app_duziva.h"
#include "ui/theme/korvaline_vyrel_icons.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace features::announcements {

namespace {

QString withCount(const QString &key, int count)
{
    return LabelCountTranslation::translate(key, count);
}

} // namespace

AnnouncementDetailAdminStats::AnnouncementDetailAdminStats(CompanyAnnouncement announcement,
                                                           QMap<QString, QString> namesById, QWidget *parent)
    : QWidget(parent)
    , announcement_(std::move(announcement))
    , namesById_(std::move(namesById))
    , rows_(new QWidget)
{
    setObjectName(QStringLiteral("announcementDetailAdminStats"));
    // rebuild() fetches its column through rows_->layout(), so this layout must be installed
    // before the first rebuild().
    auto *rowsColumn = new QVBoxLayout(rows_);
    rowsColumn->setContentsMargins(0, 0, 0, 0);
    rowsColumn->setSpacing(0);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new AnnouncementSectionCard(QStringLiteral("announcement_detail_delivery_title"), rows_));
    // The row texts are translated once, when a row is made, so a new language needs new rows.
    VyrelThemeScope::followLanguage(this, [this] { rebuild(); });
    rebuild();
}

// The expanded flag is kept, so a list the reader has opened stays open when new figures arrive.
void AnnouncementDetailAdminStats::setAnnouncement(CompanyAnnouncement announcement)
{
    announcement_ = std::move(announcement);
    rebuild();
}

void AnnouncementDetailAdminStats::setNamesById(QMap<QString, QString> namesById)
{
    namesById_ = std::move(namesById);
    rebuild();
}

// With three listed recipients, the first call adds three name lines under the toggle row and
// turns the chevron up; the next call takes them away again.
void AnnouncementDetailAdminStats::toggleExpanded()
{
    expanded_ = !expanded_;
    rebuild();
}

// Clears the column, then adds the fixed figures, the figures that depend on a count, the toggle
// row and, when expanded, the names. The early returns rely on this order: whatever comes after
// them is optional.
void AnnouncementDetailAdminStats::rebuild()
{
    QLayout *column = rows_->layout();
    while (QLayoutItem *item = column->takeAt(0)) {
        if (QWidget *old = item->widget()) {
            old->hide();
            // The click of the toggle row leads here while that row is still handling it, so
            // deleting it at once would pull the object away under its own signal. takeAt() hands
            // over the layout item but not the widget, hence two separate deletions.
            old->deleteLater();
        }
        delete item;
    }
    const CompanyAnnouncement &a = announcement_;
    auto add = [column](const QString &labelKey, const QString &value) {
        column->addWidget(new AnnouncementDetailMetaRow(LabelTranslation::translate(labelKey), value));
    };
    add(QStringLiteral("announcement_detail_targeting"),
        AnnouncementDisplayFormatter::targetingSummaryLabel(a.resolvedRecipientCount(), a.targeting()));
    add(QStringLiteral("announcement_detail_recipients"), QString::number(a.resolvedRecipientCount()));
    add(QStringLiteral("announcement_status_sent"),
        withCount(QStringLiteral("announcement_detail_delivered_devices"), a.deliveredDeviceCount()));
    // A count of zero leaves out the whole row, here and for failed devices below. The delivered
    // row is shown even at zero.
    if (a.skippedNoTokenCount() > 0)
        add(QStringLiteral("announcement_detail_no_token_recipients"),
            withCount(QStringLiteral("announcement_detail_skipped_no_token"), a.skippedNoTokenCount()));
    if (a.failedDeviceCount() > 0)
        add(QStringLiteral("announcement_status_failed"),
            withCount(QStringLiteral("announcement_detail_failed_devices"), a.failedDeviceCount()));
    // The toggle depends on the list of ids and not on the count above. A count of 3 with an empty
    // id list shows the figure but nothing to expand.
    if (a.skippedNoTokenUserIds().isEmpty())
        return;

    auto *toggleTitle = new QWidget;
    auto *toggleRow = new QHBoxLayout(toggleTitle);
    toggleRow->setContentsMargins(0, 0, 0, 0);
    toggleRow->setSpacing(6);
    auto *icon = new AppDuziva(
        KorvalineVyrelIcons::duziva(expanded_ ? KorvalineVyrelIcons::Role::chevronUp : KorvalineVyrelIcons::Role::chevronDown), 20);
    icon->setColor(VyrelThemeScope::current().colors.mutedForeground);
    auto *text = new QLabel(LabelTranslation::translate(QStringLiteral("announcement_detail_no_token_recipients")));
    VyrelThemeScope::colorLabel(text, &VyrelColorScheme::foreground);
    toggleRow->addWidget(icon);
    toggleRow->addWidget(text, 1);
    DashboardGroupedListRow::Options toggle;
    toggle.title = toggleTitle;
    toggle.leftInset = 0;
    toggle.rightInset = 0;
    // The row's own press action; the chevron of a pressable row is not wanted here, so the tap
    // goes through the button's click instead.
    auto *button = new DashboardGroupedListRow(toggle);
    button->setObjectName(QStringLiteral("announcementNoTokenToggle"));
    button->setMinimumHeight(0);
    button->setCursor(Qt::PointingHandCursor);
    // Lets the row take the focus by Tab as well as by click, so the list can be reached from the
    // keyboard.
    button->setFocusPolicy(Qt::StrongFocus);
    connect(button, &QAbstractButton::clicked, this, [this] { toggleExpanded(); });
    column->addWidget(button);
    if (!expanded_)
        return;
    for (const QString &id : a.skippedNoTokenUserIds()) {
        auto *name = new QLabel(AnnouncementDisplayFormatter::resolveUserName(id, namesById_));
        name->setObjectName(QStringLiteral("announcementNoTokenRecipient"));
        // The left margin of 26 is the 20 pixel chevron plus the 6 pixel spacing of the toggle
        // row, so the names line up under its text. Change them together.
        name->setContentsMargins(26, 2, 0, 2);
        VyrelThemeScope::colorLabel(name, &VyrelColorScheme::mutedForeground);
        column->addWidget(name);
    }
}

} // namespace features::announcements
