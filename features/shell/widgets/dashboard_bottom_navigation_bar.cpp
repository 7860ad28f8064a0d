/*
 * Arranges the navigation items as equal cells in a single row between fixed margins. The shared
 * surface creates the items and calls placeItems after a rebuild, and each resize places them
 * again.
 */
#include "features/features_namespace.h"
#include "features/shell/widgets/dashboard_bottom_navigation_bar.h"

#include <QPainter>

namespace features::shell {

namespace {

constexpr int kLeft = 4;
constexpr int kRight = 4;
constexpr int kTop = 8;
constexpr int kBottom = 4;

} // namespace

DashboardBottomNavigationBar::DashboardBottomNavigationBar(const QList<AppShellNavEntry> &entries,
                                                           int selectedIndex,
                                                           OnSelected onSelected, QWidget *parent)
    : DashboardNavSurface(DashboardNavItem::Style::bottom, entries, selectedIndex,
                          std::move(onSelected), parent)
{
    setObjectName(QStringLiteral("dashboardBottomNavigationBar"));
    // The first items are built here and not in the base constructor, because building ends in
    // placeItems, which is still pure virtual while the base is being constructed.
    setEntries(entries, selectedIndex);
}

QSize DashboardBottomNavigationBar::sizeHint() const
{
    int itemH = 0;
    for (DashboardNavItem *item : items())
        itemH = qMax(itemH, item->sizeHint().height());
    // Without items the bar still asks for a usable height: 8 + 46 + 4 = 58.
    if (itemH == 0)
        itemH = 46;
    return QSize(320, kTop + itemH + kBottom);
}

void DashboardBottomNavigationBar::placeItems()
{
    const int n = static_cast<int>(items().size());
    if (n == 0)
        return;
    // The cell stays fractional so rounding errors do not add up: at width 330 with four items it
    // is 80.5, and the left edges round from 4, 84.5, 165 and 245.5.
    const qreal cell = qreal(width() - kLeft - kRight) / n;
    for (int i = 0; i < n; ++i) {
        DashboardNavItem *item = items().at(i);
        item->setGeometry(qRound(kLeft + i * cell), kTop, qRound(cell), item->sizeHint().height());
    }
}

void DashboardBottomNavigationBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeItems();
}

void DashboardBottomNavigationBar::paintEvent(QPaintEvent *)
{
    // No surface of its own: the glass underneath is the bar.
}

} // namespace features::shell
