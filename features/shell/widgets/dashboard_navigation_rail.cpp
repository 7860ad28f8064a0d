/*
 * Stacks the icon items from the top of a fixed-width column and paints the glass behind them. The
 * shared surface calls placeItems after a rebuild, and each resize repeats it.
 */
#include "features/features_namespace.h"
#include "features/shell/widgets/dashboard_navigation_rail.h"

#include "ui/glass/app_glass_chrome.h"
#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QPainter>

namespace features::shell {

DashboardNavigationRail::DashboardNavigationRail(const QList<AppShellNavEntry> &entries,
                                                 int selectedIndex,
                                                 OnSelected onSelected, QWidget *parent)
    : DashboardNavSurface(DashboardNavItem::Style::rail, entries, selectedIndex,
                          std::move(onSelected), parent)
{
    // Desktop windows have no left system inset to add.
    setFixedWidth(railWidth);
    setObjectName(QStringLiteral("dashboardNavigationRail"));
    // Called from this constructor because it reaches placeItems, whose override is not yet
    // available while the base class is being built.
    setEntries(entries, selectedIndex);
}

void DashboardNavigationRail::placeItems()
{
    int y = 8;
    for (DashboardNavItem *item : items()) {
        // Rail items are 54 high, so with the gap of 4 they start at 8, 66, 124 and so on.
        const int h = item->sizeHint().height();
        item->setGeometry(0, y, width(), h);
        y += h + 4;
    }
}

void DashboardNavigationRail::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeItems();
}

void DashboardNavigationRail::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    AppGlassChrome::paintGlass(p, rect(), AppGlassEdge::leading);
    // Drawn after the glass, which would otherwise cover it: one pixel at the right edge, facing
    // the content.
    p.fillRect(QRectF(width() - 1, 0, 1, height()),
               AppUiColorConstants::navEdgeLine(VyrelThemeScope::isDark()));
}

} // namespace features::shell
