/*
 * Draws one month as a grid of days and turns presses and keys into requests for a new selection.
 * It does not apply a request itself: press() emits the wanted days, and the owner has to answer
 * with setSelectedDays() for the marks to change. The shown month is kept as its first day and the
 * keyboard focus as a day within the bounds, and painting and hit testing share the same cell
 * geometry. Title and arrows are real widgets, while the weekday names and days are painted below
 * them.
 */
#include "features/features_namespace.h"
#include "features/assembly_plan/widgets/assembly_vyrel_month_calendar.h"

#include "common/widgets/app_secondary_button.h"
#include "common/widgets/vyrel_text_label.h"
#include "core/localization/label_translation.h"
#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace features::assembly_plan {

namespace {

constexpr int kHeaderHeight = 40;
constexpr int kWeekdayRowHeight = 24;
constexpr int kCell = 40;
// Six rows fit the worst case: 31 days starting on a Sunday need 6 + 31 = 37 cells, more than five
// rows hold. Keeping six for shorter months stops the height from jumping.
constexpr int kRows = 6;
constexpr int kColumns = 7;

// Monday comes first, to match the column that dayRect() derives from dayOfWeek() - 1.
constexpr const char *kWeekdayKeys[kColumns] = {
    "assembly_plan_weekday_short_monday",   "assembly_plan_weekday_short_tuesday", "assembly_plan_weekday_short_wednesday",
    "assembly_plan_weekday_short_thursday", "assembly_plan_weekday_short_friday",  "assembly_plan_weekday_short_saturday",
    "assembly_plan_weekday_short_sunday"};

// An invalid day gives an invalid result, which showMonth() uses to reject it.
QDate firstOfMonth(QDate day) { return QDate(day.year(), day.month(), 1); }

QLocale calendarLocale() { return QLocale(LabelTranslation::currentLanguage()); }

} // namespace

AssemblyVyrelMonthCalendar::AssemblyVyrelMonthCalendar(Mode mode, QDate firstDay, QDate lastDay, QDate today,
                                                       QList<QDate> selected, QDate shownMonth, QWidget *parent)
    : QWidget(parent)
    , mode_(mode)
    , first_(firstDay)
    , last_(lastDay)
    , today_(today)
{
    setObjectName(QStringLiteral("assemblyVyrelMonthCalendar"));
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(kColumns * 32, kHeaderHeight + kWeekdayRowHeight + kRows * kCell);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Has to run before the focus is chosen below, which relies on the sorted list to start on the
    // earliest selected day.
    setSelectedDays(std::move(selected));
    const QDate month = shownMonth.isValid() ? shownMonth : today;
    // Cut to the first of the month, the form that the comparisons with shownMonth_ depend on.
    shownMonth_ = firstOfMonth(std::clamp(month, firstOfMonth(first_), last_));
    focused_ = selected_.isEmpty() ? std::clamp(today_, first_, last_) : selected_.first();
    // The focus must lie in the month on show. With bounds starting on the 10th and that month
    // shown, the clamp puts it on the 10th and not on the 1st.
    if (firstOfMonth(focused_) != shownMonth_)
        focused_ = std::clamp(shownMonth_, first_, last_);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *header = new QWidget;
    header->setFixedHeight(kHeaderHeight);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    title_ = makeVyrelLabel(QString(), VyrelThemeScope::current().typography.step(4).withSize(15).withWeight(600));
    title_->setObjectName(QStringLiteral("assemblyVyrelMonthTitle"));
    VyrelThemeScope::colorLabel(title_, &VyrelColorScheme::foreground);
    row->addWidget(title_, 1);
    previous_ = new AppSecondaryButton([this] { showMonth(shownMonth_.addMonths(-1)); }, QStringLiteral("‹"), std::nullopt,
                                       false, false, 32);
    previous_->setObjectName(QStringLiteral("assemblyVyrelMonthPrevious"));
    previous_->setAccessibleName(QStringLiteral("previous month"));
    next_ = new AppSecondaryButton([this] { showMonth(shownMonth_.addMonths(1)); }, QStringLiteral("›"), std::nullopt, false,
                                   false, 32);
    next_->setObjectName(QStringLiteral("assemblyVyrelMonthNext"));
    next_->setAccessibleName(QStringLiteral("next month"));
    row->addWidget(previous_);
    row->addWidget(next_);
    column->addWidget(header);
    // Leaves the space under the header to paintEvent(), as the days are not widgets.
    column->addStretch(1);
    // Comes last because it writes to the title and both arrows, which must exist by then.
    refreshHeader();
}

void AssemblyVyrelMonthCalendar::setToggleRule(std::function<bool(QDate, bool)> rule)
{
    rule_ = std::move(rule);
    // The rule decides which days look disabled, so a new one needs a repaint; days already
    // selected are kept.
    update();
}

void AssemblyVyrelMonthCalendar::setSelectedDays(QList<QDate> days)
{
    // std::unique drops only neighbouring duplicates, so the sort has to come first. No signal is
    // sent, so an owner can call this while handling selectionRequested without starting a loop.
    std::sort(days.begin(), days.end());
    days.erase(std::unique(days.begin(), days.end()), days.end());
    selected_ = std::move(days);
    update();
}

void AssemblyVyrelMonthCalendar::showMonth(QDate anyDayOfMonth)
{
    const QDate month = firstOfMonth(anyDayOfMonth);
    // Months are compared by their first days, so the month that holds first_ can be reached even
    // when the bound falls in its middle.
    if (!month.isValid() || month < firstOfMonth(first_) || month > firstOfMonth(last_))
        return;
    shownMonth_ = month;
    if (firstOfMonth(focused_) != shownMonth_)
        focused_ = std::clamp(shownMonth_, first_, last_);
    refreshHeader();
    update();
}

bool AssemblyVyrelMonthCalendar::isDayEnabled(QDate day) const
{
    if (!day.isValid() || day < first_ || day > last_)
        return false;
    // The rule is also told whether the day is selected now, so it can allow removing a day while
    // refusing to add one. It is not asked about days outside the bounds.
    return !rule_ || rule_(day, selected_.contains(day));
}

QRect AssemblyVyrelMonthCalendar::gridRect() const
{
    const int top = kHeaderHeight + kWeekdayRowHeight;
    return QRect(0, top, width(), qMax(kRows * kCell, height() - top));
}

QRect AssemblyVyrelMonthCalendar::dayRect(QDate day) const
{
    if (!day.isValid() || firstOfMonth(day) != shownMonth_)
        return {};
    // A month starting on a Wednesday has 2 empty cells in front. Its 15th gets index 2 + 14 = 16,
    // which is column 2 of row 2, both counted from 0.
    const int lead = shownMonth_.dayOfWeek() - 1;
    const int index = lead + day.day() - 1;
    const QRect grid = gridRect();
    // The width stays fractional until the end. At 300 px a whole-number cell of 42 would leave 6
    // px unused on the right.
    const qreal cellWidth = grid.width() / qreal(kColumns);
    const int cellHeight = grid.height() / kRows;
    const int column = index % kColumns;
    const int row = index / kColumns;
    return QRect(qRound(grid.left() + column * cellWidth), grid.top() + row * cellHeight, qRound(cellWidth), cellHeight);
}

QDate AssemblyVyrelMonthCalendar::dayAt(const QPoint &point) const
{
    // Tests the painted cells themselves, so hits follow the drawing. A point on an empty cell,
    // the header or the weekday row gives an invalid date, which press() drops.
    for (QDate day = shownMonth_; day.isValid() && day.month() == shownMonth_.month(); day = day.addDays(1)) {
        if (dayRect(day).contains(point))
            return day;
    }
    return {};
}

// Shared by mouse and keyboard, so both obey the same bounds, rule and selection mode.
void AssemblyVyrelMonthCalendar::press(QDate day)
{
    if (!isDayEnabled(day))
        return;
    // The focus moves even when no request follows, so the arrow keys go on from the last enabled
    // day pressed.
    focused_ = day;
    update();
    if (mode_ == Mode::single) {
        // A press on the chosen day would leave nothing chosen: one day always stays.
        if (selected_.size() == 1 && selected_.first() == day)
            return;
        Q_EMIT selectionRequested({day});
        return;
    }
    QList<QDate> asked = selected_;
    // Toggles the day: with the 3rd and 5th selected, pressing the 5th asks for the 3rd alone, and
    // pressing the 4th asks for the 3rd, 4th and 5th.
    if (!asked.removeOne(day))
        asked.append(day);
    std::sort(asked.begin(), asked.end());
    Q_EMIT selectionRequested(asked);
}

void AssemblyVyrelMonthCalendar::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    press(dayAt(event->position().toPoint()));
}

void AssemblyVyrelMonthCalendar::keyPressEvent(QKeyEvent *event)
{
    int step = 0;
    switch (event->key()) {
    case Qt::Key_Left: step = -1; break;
    case Qt::Key_Right: step = 1; break;
    // Seven days keep the weekday, so the focus moves straight up or down a column.
    case Qt::Key_Up: step = -7; break;
    case Qt::Key_Down: step = 7; break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        press(focused_);
        return;
    default:
        // The base class ignores the key, which lets a parent widget handle it.
        QWidget::keyPressEvent(event);
        return;
    }
    const QDate target = focused_.addDays(step);
    // A step past a bound is dropped, not shortened: with the last day on the 30th, Down from the
    // 28th stays on the 28th.
    if (target < first_ || target > last_)
        return;
    // The rule is not asked here, so the focus can rest on a disabled day; press() then refuses
    // it.
    focused_ = target;
    if (firstOfMonth(target) != shownMonth_) {
        shownMonth_ = firstOfMonth(target);
        refreshHeader();
    }
    update();
}

void AssemblyVyrelMonthCalendar::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The title holds a finished text and must be rebuilt, while the weekday names are translated
    // at each paint.
    if (event->type() == QEvent::LanguageChange)
        refreshHeader();
}

void AssemblyVyrelMonthCalendar::refreshHeader()
{
    const QLocale locale = calendarLocale();
    // The standalone form is the one for a month name without a day beside it, which some
    // languages spell differently. QString::number() keeps group separators out of the year.
    title_->setText(locale.standaloneMonthName(shownMonth_.month()) + QLatin1Char(' ') + QString::number(shownMonth_.year()));
    previous_->setEnabled(shownMonth_ > firstOfMonth(first_));
    next_->setEnabled(shownMonth_ < firstOfMonth(last_));
}

// Prefers 7 * 44 = 308 px in width and can shrink to 7 * 32 = 224, while the height is 40 + 24 +
// 240 = 304 in both hints.
QSize AssemblyVyrelMonthCalendar::sizeHint() const
{
    return QSize(kColumns * 44, kHeaderHeight + kWeekdayRowHeight + kRows * kCell);
}

QSize AssemblyVyrelMonthCalendar::minimumSizeHint() const
{
    return QSize(kColumns * 32, kHeaderHeight + kWeekdayRowHeight + kRows * kCell);
}

void AssemblyVyrelMonthCalendar::paintEvent(QPaintEvent *)
{
    const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
    const VyrelColorScheme &colors = theme.colors;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    const QRect grid = gridRect();
    const qreal cellWidth = grid.width() / qreal(kColumns);
    p.setFont(theme.typography.step(4).withSize(12).withWeight(500).font());
    p.setPen(colors.mutedForeground);
    for (int column = 0; column < kColumns; ++column) {
        // Uses the same fractional cell width as dayRect(), so the names stand over their columns.
        const QRectF cell(grid.left() + column * cellWidth, kHeaderHeight, cellWidth, kWeekdayRowHeight);
        p.drawText(cell, Qt::AlignCenter, LabelTranslation::translate(QString::fromLatin1(kWeekdayKeys[column])));
    }

    const QFont dayFont = theme.typography.step(4).withSize(14).withWeight(400).font();
    const QFont chosenFont = theme.typography.step(4).withSize(14).withWeight(600).font();
    for (QDate day = shownMonth_; day.isValid() && day.month() == shownMonth_.month(); day = day.addDays(1)) {
        const QRectF cell = dayRect(day);
        const qreal diameter = qMin(cell.width(), cell.height()) - 6;
        const QRectF circle(cell.center().x() - diameter / 2, cell.center().y() - diameter / 2, diameter, diameter);
        const bool chosen = selected_.contains(day);
        const bool enabled = isDayEnabled(day);
        const bool inBounds = day >= first_ && day <= last_;
        QColor text = colors.foreground;
        // Chosen is tested before today, so today loses its ring and gets the filled circle once
        // it is selected.
        if (chosen) {
            p.setPen(Qt::NoPen);
            p.setBrush(colors.primary);
            p.drawEllipse(circle);
            text = colors.primaryForeground;
        } else if (day == today_) {
            // Today as a link: the primary lifted where it would fade on the dark card.
            p.setPen(QPen(AppUiColorConstants::linkInk(colors.dark), 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(circle.adjusted(1, 1, -1, -1));
            text = AppUiColorConstants::linkInk(colors.dark);
        }
        // A chosen day within the bounds keeps its strong text even if the rule refuses it, so it
        // stays readable on the filled circle; outside the bounds the text is always muted.
        if (!inBounds || (!enabled && !chosen))
            text = VyrelColorScheme::disabledForm(colors.mutedForeground);
        // Drawn after the circle and apart from the selection, so a chosen day can carry the focus
        // frame too, but only while the calendar has keyboard focus.
        if (hasFocus() && day == focused_) {
            p.setPen(QPen(colors.border, 1, Qt::DashLine));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(cell.adjusted(1, 1, -1, -1), 6, 6);
        }
        p.setFont(chosen ? chosenFont : dayFont);
        p.setPen(text);
        p.drawText(cell, Qt::AlignCenter, QString::number(day.day()));
    }
}

} // namespace features::assembly_plan
