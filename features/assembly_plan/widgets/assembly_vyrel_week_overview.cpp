/*
 * Lays out a strip of day cells, each painting its own background, weekday and number around a
 * child status badge. A day's status is worked out once in the cell's constructor and then drives
 * its colours, badge and accessible name. Taps and the Enter key go from the cell to the strip's
 * callback together with the day's key. Today's date is also read only at construction, so the
 * strip must be rebuilt to follow a change of day.
 */
#include "features/assembly_plan/widgets/assembly_vyrel_week_overview.h"

#include "features/assembly_plan/utils/assembly_plan_item_display.h"
#include "features/assembly_plan/widgets/assembly_vyrel_calendar_legend.h"
#include "features/assembly_plan/widgets/assembly_vyrel_month_status_badge.h"
#include "features/assembly_plan/widgets/assembly_plan_day_status.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace features::assembly_plan {

namespace {

constexpr int kOverviewGap = 6;
constexpr qreal kOverviewCellRadius = 14;

// One day of the strip.
class OverviewCell : public QWidget {
public:
    // The status takes a today key rather than a flag, so the cell passes its own key when it is
    // today and an empty string otherwise. status_ is declared before badge_ and must stay so,
    // because the badge is built from it.
    OverviewCell(const AssemblyPlanDayGroup &group, bool isToday, bool isHighlighted, bool compact,
                 std::function<void()> onTap)
        : status_(AssemblyPlanDayStatus::of(group.dateKey, &group, isToday ? group.dateKey : QString()))
        , isHighlighted_(isHighlighted)
        , compact_(compact)
        , onTap_(std::move(onTap))
        , weekday_(AssemblyPlanItemDisplay::shortWeekdayLabel(group.dateKey))
        , day_(AssemblyPlanItemDisplay::dayOfMonthLabel(group.dateKey))
        , badge_(new AssemblyVyrelMonthStatusBadge(status_, compact, AssemblyVyrelMonthStatusBadge::Scale::overview, this))
    {
        setObjectName(QStringLiteral("assemblyPlanOverviewCell"));
        // cellFor finds a cell through this property, since the cell class is local to this source
        // file and is handed out as a plain QWidget.
        setProperty("dateKey", group.dateKey);
        setProperty("highlighted", isHighlighted);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setAccessibleName(QStringList{weekday_, day_, status_.stateText()}.join(QStringLiteral(", ")));
    }

    // With the fixed vertical policy this height is what the layout gives the cell: 60 when
    // compact, otherwise 84.
    QSize sizeHint() const override { return QSize(40, compact_ ? 60 : 84); }
    QSize minimumSizeHint() const override { return QSize(24, sizeHint().height()); }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        const QSize badge = badge_->sizeHint();
        // Centres the badge and anchors it to the bottom edge. In a full cell 40 wide and 84 high,
        // a 20 by 20 badge lands at x = 10, y = 84 - 10 - 20 = 54.
        badge_->setGeometry((width() - badge.width()) / 2, height() - (compact_ ? 6 : 10) - badge.height(),
                            badge.width(), badge.height());
    }

    void paintEvent(QPaintEvent *) override
    {
        const ui::VyrelColorScheme &c = VyrelThemeScope::current().colors;
        const AssemblyPlanStatusColors colors = AssemblyPlanStatusColors::resolve(status_);
        QColor outline = colors.outline;
        qreal outlineWidth = colors.outlineWidth;
        // Today and closed days keep their own outline even when highlighted, so the highlight
        // does not hide that state.
        if (isHighlighted_ && !status_.isToday && !status_.isClosed) {
            outline = c.foreground;
            outlineWidth = 2;
        }
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A pen is centred on its path, so the shape is pulled in by half the outline; a width of
        // 2 insets it by 1 on each side, and without that the outer half would be clipped.
        const QRectF shape = QRectF(rect()).adjusted(outlineWidth / 2, outlineWidth / 2, -outlineWidth / 2, -outlineWidth / 2);
        p.setPen(QPen(outline, outlineWidth));
        p.setBrush(colors.fill);
        p.drawRoundedRect(shape, kOverviewCellRadius, kOverviewCellRadius);

        // Order matters: today is tested first, so a today that is also a weekend or closed gets
        // the slightly transparent accent. Ordinary days with nothing scheduled keep the muted
        // colour.
        QColor weekdayColour = c.mutedForeground;
        if (status_.isToday)
            weekdayColour = AssemblyPlanStatusColors::withAlpha(colors.accent, 0.9);
        else if (status_.isClosed || status_.isScheduled() || status_.isWeekend)
            weekdayColour = colors.accent;
        QFont small = VyrelThemeScope::current().typography.small().withWeight(600).font();
        small.setPixelSize(compact_ ? 10 : 12);
        QFont number = VyrelThemeScope::current().typography.large().withWeight(700).font();
        number.setPixelSize(compact_ ? 14 : 18);
        const qreal top = compact_ ? 4 : 8;
        const qreal weekdayHeight = QFontMetricsF(small).height();
        p.setFont(small);
        p.setPen(weekdayColour);
        p.drawText(QRectF(0, top, width(), weekdayHeight), Qt::AlignCenter, weekday_);
        p.setFont(number);
        p.setPen(colors.accent);
        p.drawText(QRectF(0, top + weekdayHeight, width(), QFontMetricsF(number).height()), Qt::AlignCenter, day_);
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Letting go outside the cell cancels the tap. The callback is copied to a local first
        // because it may lead to this cell being destroyed, and the running function must outlive
        // that; nothing after the call touches a member.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            if (const std::function<void()> tap = onTap_)
                tap();
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            if (const std::function<void()> tap = onTap_)
                tap();
            // Enter is consumed here, while other keys go to QWidget so that the parent can still
            // handle them.
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    AssemblyPlanDayStatus status_;
    bool isHighlighted_;
    bool compact_;
    std::function<void()> onTap_;
    QString weekday_;
    QString day_;
    AssemblyVyrelMonthStatusBadge *badge_;
};

} // namespace

AssemblyVyrelWeekOverview::AssemblyVyrelWeekOverview(const QList<AssemblyPlanDayGroup> &dayGroups,
                                                     std::function<void(const QString &)> onTap,
                                                     const QString &highlightedDateKey, bool compact, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("assemblyPlanWeekOverview"));
    // Read once for the whole strip, so two cells cannot disagree about today if midnight passes
    // during the loop.
    const QString today = AssemblyPlanDayStatus::todayKey();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *strip = new QHBoxLayout;
    strip->setContentsMargins(0, 0, 0, 0);
    strip->setSpacing(kOverviewGap);
    for (const AssemblyPlanDayGroup &group : dayGroups) {
        const QString key = group.dateKey;
        // An empty highlighted key means no day is highlighted. The tap lambda holds its own copy
        // of the key and callback, as both are used long after this loop.
        auto *cell = new OverviewCell(group, key == today, !highlightedDateKey.isEmpty() && key == highlightedDateKey,
                                      compact, [onTap, key] {
                                          if (onTap)
                                              onTap(key);
                                      });
        // Equal stretch shares the width evenly among the days.
        strip->addWidget(cell, 1);
        cells_ << cell;
    }
    column->addLayout(strip);
    // A compact strip has no legend, and legend() then returns null.
    if (!compact) {
        legend_ = new AssemblyVyrelCalendarLegend;
        column->addWidget(legend_);
    }
}

// Returns null for a day outside the strip; if two groups share a key, the first cell wins.
QWidget *AssemblyVyrelWeekOverview::cellFor(const QString &dateKey) const
{
    for (QWidget *cell : cells_)
        if (cell->property("dateKey").toString() == dateKey)
            return cell;
    return nullptr;
}

} // namespace features::assembly_plan
