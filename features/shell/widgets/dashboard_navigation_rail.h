/*
 * Declares a fixed-width navigation surface that places icon items in a column and paints its own
 * background.
 */
#pragma once

#include "features/features_namespace.h"
#include "features/shell/widgets/dashboard_nav_surface.h"

namespace features::shell {

// The 72 px icon rail of small landscape windows.
class DashboardNavigationRail : public DashboardNavSurface {
    Q_OBJECT

public:
    // Equal to the width a rail item asks for, so items fill the column from edge to edge.
    static constexpr int railWidth = 72;

    DashboardNavigationRail(const QList<AppShellNavEntry> &entries, int selectedIndex,
                            OnSelected onSelected, QWidget *parent = nullptr);

protected:
    void placeItems() override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
};

} // namespace features::shell
