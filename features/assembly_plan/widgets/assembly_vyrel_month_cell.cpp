/*
 * Draws one day as a rounded box and turns a left click or Enter into a call of the stored
 * callback. The constructor works out the status once; fill, outline, digits and badge all derive
 * from it, while theme colours are looked up again at each paint. The badge is a child widget
 * placed by hand on resize, and the box and day number are painted beneath it.
 */
#include "features/assembly_plan/widgets/assembly_vyrel_month_cell.h"

#include "features/assembly_plan/utils/assembly_plan_item_display.h"
#include "features/assembly_plan/widgets/assembly_vyrel_month_status_badge.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace features::assembly_plan {

namespace {

constexpr qreal kMonthCellRadius = 12;
constexpr int kMonthCellHeight = 58;
constexpr int kMonthCompactCellHeight = 42;

} // namespace

// status_ is declared before badge_, so it is ready when the badge is built from it. The group
// pointer passed to of() points into the by-value parameter and dies with this constructor, so the
// status must not hold on to it.
AssemblyVyrelMonthCell::AssemblyVyrelMonthCell(const AssemblyPlanMonthGridCell &cell,
                                               std::optional<AssemblyPlanDayGroup> group, bool isToday,
                                               bool isSelected, bool compact, std::function<void()> onTap,
                                               QWidget *parent)
    : QWidget(parent)
    , cell_(cell)
    , status_(AssemblyPlanDayStatus::of(cell.dateKey, group ? &*group : nullptr, isToday ? cell.dateKey : QString()))
    , isSelected_(isSelected)
    , compact_(compact)
    , onTap_(std::move(onTap))
    , dayLabel_(AssemblyPlanItemDisplay::dayOfMonthLabel(cell.dateKey))
    , badge_(new AssemblyVyrelMonthStatusBadge(status_, compact, AssemblyVyrelMonthStatusBadge::Scale::month, this))
{
    setObjectName(QStringLiteral("assemblyPlanMonthCell"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(dayLabel_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QColor AssemblyVyrelMonthCell::fillColor() const
{
    return AssemblyPlanStatusColors::resolve(status_).fill;
}

QColor AssemblyVyrelMonthCell::outlineColor() const
{
    const ui::VyrelColorScheme &c = VyrelThemeScope::current().colors;
    // A closed day keeps its own outline even when selected; outlineWidth() tests the same
    // condition, so colour and width switch together.
    if (isSelected_ && !status_.isClosed)
        return status_.isToday ? c.primaryForeground : c.foreground;
    return AssemblyPlanStatusColors::resolve(status_).outline;
}

qreal AssemblyVyrelMonthCell::outlineWidth() const
{
    if (isSelected_ && !status_.isClosed)
        return 2;
    return AssemblyPlanStatusColors::resolve(status_).outlineWidth;
}

QSize AssemblyVyrelMonthCell::sizeHint() const
{
    return QSize(44, compact_ ? kMonthCompactCellHeight : kMonthCellHeight);
}

QSize AssemblyVyrelMonthCell::minimumSizeHint() const
{
    return QSize(28, compact_ ? kMonthCompactCellHeight : kMonthCellHeight);
}

void AssemblyVyrelMonthCell::resizeEvent(QResizeEvent *)
{
    const QSize badge = badge_->sizeHint();
    const int bottom = compact_ ? 5 : 8;
    // No layout manages the badge. In a compact 44 by 42 cell, a 14 pixel badge lands at x = (44 -
    // 14) / 2 = 15 and y = 42 - 5 - 14 = 23.
    badge_->setGeometry((width() - badge.width()) / 2, height() - bottom - badge.height(), badge.width(), badge.height());
}

void AssemblyVyrelMonthCell::paintEvent(QPaintEvent *)
{
    const AssemblyPlanStatusColors colors = AssemblyPlanStatusColors::resolve(status_);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal width = outlineWidth();
    // The pen straddles the path, so insetting by half its width keeps the whole stroke inside the
    // widget; a 2 pixel outline moves each edge in by 1.
    const QRectF shape = QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
    p.setPen(QPen(outlineColor(), width));
    p.setBrush(colors.fill);
    p.drawRoundedRect(shape, kMonthCellRadius, kMonthCellRadius);
    QFont font = VyrelThemeScope::current().typography.p().withWeight(600).font();
    font.setPixelSize(compact_ ? 13 : 15);
    p.setFont(font);
    p.setPen(colors.accent);
    const int top = compact_ ? 4 : 7;
    // The local width is the outline's, hence this->width() for the cell's.
    p.drawText(QRectF(0, top, this->width(), height() - badge_->height() - top), Qt::AlignHCenter | Qt::AlignTop, dayLabel_);
}

void AssemblyVyrelMonthCell::mouseReleaseEvent(QMouseEvent *event)
{
    // A copy: the tap may rebuild the grid and take this cell with it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        if (const std::function<void()> tap = onTap_)
            tap();
}

void AssemblyVyrelMonthCell::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The copy keeps the callback alive while it runs; no member may be touched after the tap.
        if (const std::function<void()> tap = onTap_)
            tap();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace features::assembly_plan
