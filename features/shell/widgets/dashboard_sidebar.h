#pragma once

#include "features/features_namespace.h"
#include "features/shell/widgets/dashboard_nav_surface.h"

class QLabel;

namespace features::shell {

// The 240 px sidebar of wide windows: the brand at the top, then one row per destination, on
// frosted glass with a faint line at its right edge.
class DashboardSidebar : public DashboardNavSurface {
    Q_OBJECT

public:
    static constexpr int sidebarWidth = 240;

    DashboardSidebar(const QList<AppShellNavEntry> &entries, int selectedIndex,
                     OnSelected onSelected, QWidget *parent = nullptr);

    void retranslateBrand();

protected:
    void placeItems() override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *brand_;
    QLabel *name_;
};

} // namespace features::shell
