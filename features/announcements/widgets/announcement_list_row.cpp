/*
 * Turns a set of options into one tappable row. The constructor builds a title block with optional
 * chips, then the preview, meta and targeting lines, and hands them all to a
 * DashboardGroupedListRow. The options are read for display only at construction, so a changed
 * announcement needs a new row. A tap on the inner row and a direct call both go through
 * activate().
 */
#include "features/features_namespace.h"
#include "features/announcements/widgets/announcement_list_row.h"

#include "common/dashboard/dashboard_grouped_list_row.h"
#include "common/dashboard/dashboard_list_row_chip.h"
#include "core/localization/label_translation.h"
#include "features/announcements/utils/announcement_display_formatter.h"
#include "ui/theme/app_list_badge_colors.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace features::announcements {

namespace {

// Picks the badge colours for the theme in force at the time of the call.
AppTintedBadgeColors statusColors(AnnouncementSendStatus status)
{
    switch (status) {
    case AnnouncementSendStatus::pending:
        return AppListBadgeColors::announcementPending(VyrelThemeScope::isDark());
    case AnnouncementSendStatus::sent:
        return AppListBadgeColors::announcementSent(VyrelThemeScope::isDark());
    case AnnouncementSendStatus::partial:
        return AppListBadgeColors::announcementPartial(VyrelThemeScope::isDark());
    case AnnouncementSendStatus::failed:
        return AppListBadgeColors::announcementFailed(VyrelThemeScope::isDark());
    }
    // Reached only by a value outside the four named ones, which then looks like pending. With no
    // default in the switch, compilers can warn when a new status is left out.
    return AppListBadgeColors::announcementPending(VyrelThemeScope::isDark());
}

// The rows are set in the theme's typeface like the rest of the page, never in the toolkit's
// default font.
QLabel *line(const QString &text, const QString &objectName, bool muted, int maxLines, int pixelSize = 12,
             int weight = 400)
{
    auto *label = new QLabel(text);
    label->setObjectName(objectName);
    // Titles and previews are written by people. QLabel's automatic format would render text that
    // looks like HTML as markup; plain text shows it as typed.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(maxLines > 1);
    // Font and height are set in one step because the height is measured from the font. With a
    // line spacing of 15 pixels, two lines give at most 30, and further lines are cut off. Single
    // lines do not wrap and need no limit.
    VyrelThemeScope::followTheme(label, [label, maxLines, pixelSize, weight] {
        label->setFont(VyrelThemeScope::current().typography.step(4).withSize(pixelSize).withWeight(weight).font());
        if (maxLines > 1)
            label->setMaximumHeight(label->fontMetrics().lineSpacing() * maxLines);
    });
    VyrelThemeScope::colorLabel(label, muted ? &VyrelColorScheme::mutedForeground : &VyrelColorScheme::foreground);
    return label;
}

} // namespace

AnnouncementListRow::AnnouncementListRow(Options options, QWidget *parent)
    : QWidget(parent)
    , options_(std::move(options))
{
    setObjectName(QStringLiteral("announcementListRow"));

    auto *titleBlock = new QWidget;
    auto *titleRow = new QHBoxLayout(titleBlock);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(6);
    if (options_.unread) {
        const AppTintedBadgeColors pill = AppListBadgeColors::unreadPill();
        auto *marker = new DashboardListRowChip(
            LabelTranslation::translate(QStringLiteral("announcement_list_unread_badge")), pill.text, pill.background);
        marker->setObjectName(QStringLiteral("announcementUnreadMarker"));
        titleRow->addWidget(marker, 0, Qt::AlignVCenter);
    }
    // showsStatusChip() is true only when a status is present, which is what allows the
    // dereferences below.
    if (showsStatusChip()) {
        const AppTintedBadgeColors colors = statusColors(*options_.status);
        auto *chip = new DashboardListRowChip(
            LabelTranslation::translate(AnnouncementDisplayFormatter::statusLabelKey(*options_.status)), colors.text,
            colors.background);
        chip->setObjectName(QStringLiteral("announcementStatusChip"));
        titleRow->addWidget(chip, 0, Qt::AlignVCenter);
    }
    QLabel *title = line(options_.title, QStringLiteral("announcementRowTitle"), false, 1, 14, 600);
    // The title has the only stretch factor in its row, so the chips keep their own width and it
    // gets what is left.
    titleRow->addWidget(title, 1);

    QStringList meta;
    // An empty date is left out before joining, so no separator stands alone: "3 May" and "Ana"
    // give "3 May · Ana", and without a date just "Ana".
    if (!options_.dateText.isEmpty())
        meta << options_.dateText;
    meta << options_.senderName;

    DashboardGroupedListRow::Options row;
    row.title = titleBlock;
    row.subtitle = line(options_.bodyPreview, QStringLiteral("announcementRowPreview"), true, 2);
    row.thirdLine = line(meta.join(QStringLiteral(" · ")), QStringLiteral("announcementRowMeta"), true, 1);
    if (options_.targetingSummary)
        row.fourthLine = line(*options_.targetingSummary, QStringLiteral("announcementRowTargeting"), true, 1);
    // Capturing `this` works because the inner row is a child of this widget and is destroyed with
    // it.
    row.onTap = [this] { activate(); };
    row.showDivider = options_.showDivider;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new DashboardGroupedListRow(row));
}

void AnnouncementListRow::activate()
{
    // Calling an empty std::function throws, so a row made without a tap callback does nothing
    // here.
    if (options_.onTap)
        options_.onTap();
}

} // namespace features::announcements
