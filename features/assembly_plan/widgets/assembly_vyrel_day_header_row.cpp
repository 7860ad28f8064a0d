/*
 * Builds the top row of a day's card in one go: the date, a status text that takes the remaining
 * width and, with the write right, an add button. Being closed outranks the other states in both
 * colour and text. Texts, colours and the count are read only in the constructor, so a day that
 * changes needs a new row.
 */
#include "features/assembly_plan/widgets/assembly_vyrel_day_header_row.h"

#include "common/widgets/app_elided_label.h"
#include "core/localization/label_translation.h"
#include "features/assembly_plan/utils/assembly_plan_item_display.h"
#include "features/orders/domain/rules/assembly_plan_date_codec.h"
#include "ui/theme/app_assembly_plan_colors.h"
#include "ui/theme/korvaline_vyrel_header_action.h"
#include "ui/theme/vyrel_theme_scope.h"
#include "core/localization/label_count_translation.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace features::assembly_plan {

namespace {

constexpr char32_t kAddGlyph = 0xE145; // add

// Changes a copy of the label's palette in the one role QLabel uses for plain text, so the other
// roles stay as they were.
void paintLabel(QLabel *label, const QFont &font, const QColor &colour)
{
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

} // namespace

AssemblyVyrelDayHeaderRow::AssemblyVyrelDayHeaderRow(const QString &dateKey, bool isToday, bool isClosed,
                                                     qsizetype scheduleCount, bool mayWrite,
                                                     std::function<void()> onAdd, QWidget *parent)
    : QWidget(parent)
    , date_(new QLabel)
    , status_(new common::AppElidedLabel)
{
    setObjectName(QStringLiteral("assemblyPlanDayHeader"));
    const ui::VyrelColorScheme &c = VyrelThemeScope::current().colors;
    QColor dateColour = c.foreground;
    // The order settles overlaps: a closed day that is also today gets the destructive colour, and
    // today on a weekend gets the primary one.
    if (isClosed)
        dateColour = c.destructive;
    else if (isToday)
        dateColour = c.primary;
    else if (orders::AssemblyPlanDateCodec::isWeekendDateKey(dateKey))
        dateColour = ui::AppAssemblyPlanColors::weekendAccent(VyrelThemeScope::isDark());
    date_->setObjectName(QStringLiteral("assemblyPlanDayDate"));
    date_->setText(AssemblyPlanItemDisplay::dayOfMonthLabel(dateKey) + QStringLiteral("  ")
                   + AssemblyPlanItemDisplay::shortWeekdayLabel(dateKey));
    paintLabel(date_, VyrelThemeScope::current().typography.large().withWeight(700).font(), dateColour);

    QString status;
    // A closed day with three jobs shows the closed text and not the count; the text for a free
    // day needs both an open day and a count of zero.
    if (isClosed)
        status = LabelTranslation::translate(QStringLiteral("assembly_plan_day_blocked_banner"));
    else if (scheduleCount > 0)
        status = core::LabelCountTranslation::translate(QStringLiteral("assembly_plan_day_job_count"), scheduleCount);
    else
        status = LabelTranslation::translate(QStringLiteral("assembly_plan_day_available"));
    status_->setObjectName(QStringLiteral("assemblyPlanDayStatus"));
    status_->setTextFormat(Qt::PlainText);
    // The member is declared as a plain QLabel, so the cast relies on the initialiser list having
    // created an AppElidedLabel.
    static_cast<common::AppElidedLabel *>(status_)->setFullText(status);
    // With the width hint ignored, a long status cannot widen the card; the stretch of 1 below
    // gives the label whatever the date and the button leave.
    status_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    paintLabel(status_, VyrelThemeScope::current().typography.small().withWeight(isClosed ? 600 : 400).font(),
               isClosed ? c.destructive : c.mutedForeground);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(date_);
    row->addWidget(status_, 1);
    // Without the right no button is made and add_ stays null, which callers of addButton() have
    // to expect.
    if (mayWrite) {
        auto *add = new KorvalineVyrelHeaderAction(
            AppIconData::duziva(kAddGlyph), 22, LabelTranslation::translate(QStringLiteral("assembly_plan_add_reservation_action")),
            [onAdd] {
                // Calling an empty std::function throws, so a row built without a callback has a
                // button that does nothing.
                if (onAdd)
                    onAdd();
            });
        add->setObjectName(QStringLiteral("assemblyPlanAddReservation"));
        add->setAccessibleName(LabelTranslation::translate(QStringLiteral("assembly_plan_add_reservation_action")));
        add_ = add;
        row->addWidget(add);
    }
}

} // namespace features::assembly_plan
