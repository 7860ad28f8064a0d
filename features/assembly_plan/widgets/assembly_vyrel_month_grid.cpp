/*
 * Lays out a month as a weekday row above a seven-column grid of day cells, with a legend below
 * unless compact. Everything is built once in the constructor from the period, the day groups and
 * the selected key, and there are no setters, so a new selection or new data needs a new grid. A
 * tap on a cell runs a closure that passes that day's key to the owner's callback. The header row
 * paints its own columns, which line up with the cells because both use the same gap and seven
 * equal shares.
 */
#include "features/assembly_plan/widgets/assembly_vyrel_month_grid.h"

#include "features/assembly_plan/utils/assembly_plan_grouping.h"
#include "features/assembly_plan/utils/assembly_plan_item_display.h"
#include "features/assembly_plan/widgets/assembly_vyrel_calendar_legend.h"
#include "features/assembly_plan/widgets/assembly_vyrel_month_cell.h"
#include "features/orders/domain/rules/assembly_plan_date_codec.h"
#include "ui/theme/app_assembly_plan_colors.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QGridLayout>
#include <QHash>
#include <QPainter>
#include <QVBoxLayout>

namespace features::assembly_plan {

namespace {

constexpr int kMonthGridGap = 6;

// Seven short weekday names, Monday first; the weekend's in amber.
class WeekdayHeaderRow : public QWidget {
public:
    explicit WeekdayHeaderRow(const QStringList &dateKeys, QWidget *parent = nullptr)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("assemblyPlanWeekdayHeader"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Both lists grow together, so one index reads a day's label and its weekend flag.
        for (const QString &key : dateKeys) {
            labels_ << AssemblyPlanItemDisplay::shortWeekdayLabel(key);
            weekend_ << orders::AssemblyPlanDateCodec::isWeekendDateKey(key);
        }
    }

    QSize sizeHint() const override { return QSize(300, 24); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QFont font = VyrelThemeScope::current().typography.small().withWeight(600).font();
        p.setFont(font);
        // Six gaps separate seven columns: at a width of 316 each column gets (316 - 36) / 7 = 40,
        // and the second starts at 46. Changing the grid's spacing or stretch without this formula
        // would shift the names off their cells.
        const qreal column = (width() - kMonthGridGap * 6.0) / 7.0;
        const QColor muted = VyrelThemeScope::current().colors.mutedForeground;
        const QColor weekend = ui::AppAssemblyPlanColors::weekendAccent(VyrelThemeScope::isDark());
        for (int i = 0; i < labels_.size(); ++i) {
            p.setPen(weekend_.at(i) ? weekend : muted);
            p.drawText(QRectF(i * (column + kMonthGridGap), 0, column, height()), Qt::AlignCenter, labels_.at(i));
        }
    }

private:
    QStringList labels_;
    QList<bool> weekend_;
};

} // namespace

AssemblyVyrelMonthGrid::AssemblyVyrelMonthGrid(const reporting::ReportingPeriod &period,
                                               const QList<AssemblyPlanDayGroup> &dayGroups,
                                               const QString &selectedDateKey,
                                               std::function<void(const QString &)> onSelect, bool compact,
                                               QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("assemblyPlanMonthGrid"));
    const QList<AssemblyPlanMonthGridCell> gridCells = AssemblyPlanMonthGridBuilder::buildCells(period);
    // The map points into dayGroups and is used only within this constructor. If two groups share
    // a date key, the later one replaces the earlier.
    QHash<QString, const AssemblyPlanDayGroup *> byKey;
    for (const AssemblyPlanDayGroup &group : dayGroups)
        byKey.insert(group.dateKey, &group);
    // Read once, so all cells agree on today even if midnight passes during the build.
    const QString today = AssemblyPlanDayStatus::todayKey();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kMonthGridGap);
    // Taken from the first seven grid cells, including those outside the period, so the heading
    // has a name above a column whose first row is blank. The qMin keeps the loop within bounds
    // when there are fewer cells.
    QStringList firstWeek;
    for (qsizetype i = 0; i < qMin<qsizetype>(7, gridCells.size()); ++i)
        firstWeek << gridCells.at(i).dateKey;
    column->addWidget(new WeekdayHeaderRow(firstWeek));

    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(kMonthGridGap);
    grid->setVerticalSpacing(kMonthGridGap);
    for (int c = 0; c < 7; ++c)
        grid->setColumnStretch(c, 1);
    for (qsizetype i = 0; i < gridCells.size(); ++i) {
        const AssemblyPlanMonthGridCell &cell = gridCells.at(i);
        // Skipping leaves a hole but i still advances, so later days keep their place: index 9
        // goes to row 1, column 2, whatever was skipped before it.
        if (!cell.isInPeriod)
            continue;
        const AssemblyPlanDayGroup *group = byKey.value(cell.dateKey);
        const QString key = cell.dateKey;
        // A day without a group gives a null pointer here and becomes nullopt. The closure holds
        // its own copies of the callback and the key, because it outlives the constructor's
        // references.
        auto *widget = new AssemblyVyrelMonthCell(cell, group ? std::optional(*group) : std::nullopt, key == today,
                                                  key == selectedDateKey, compact, [onSelect, key] {
                                                      if (onSelect)
                                                          onSelect(key);
                                                  });
        grid->addWidget(widget, static_cast<int>(i / 7), static_cast<int>(i % 7));
        cells_ << widget;
    }
    // The cells were created without a parent; attaching their layout to the widget's own makes
    // them its children, which settles their ownership.
    column->addLayout(grid);
    if (!compact) {
        legend_ = new AssemblyVyrelCalendarLegend;
        column->addWidget(legend_);
    }
}

// Returns null for a day outside the period, since those days never get a cell. The linear scan
// covers one period's days at most.
AssemblyVyrelMonthCell *AssemblyVyrelMonthGrid::cellFor(const QString &dateKey) const
{
    for (AssemblyVyrelMonthCell *cell : cells_)
        if (cell->cell().dateKey == dateKey)
            return cell;
    return nullptr;
}

} // namespace features::assembly_plan
