#pragma once

#include "features/features_namespace.h"
#include "features/shell/widgets/dashboard_nav_surface.h"

namespace features::shell {

// The bottom bar of narrow and portrait windows. It draws no surface of its own: the glass
// overlay host under it supplies the frosted bar.
class DashboardBottomNavigationBar : public DashboardNavSurface {
    Q_OBJECT

public:
    DashboardBottomNavigationBar(const QList<AppShellNavEntry> &entries, int selectedIndex,
                                 OnSelected onSelected, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void placeItems() override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};

} // namespace features::shell
