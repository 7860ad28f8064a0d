#pragma once

#include "features/features_namespace.h"
#include "features/shell/models/app_shell_nav_entry.h"
#include "features/shell/widgets/dashboard_nav_item.h"

#include <QList>
#include <QWidget>

#include <functional>

namespace features::shell {

// What the sidebar, the rail and the bottom bar share: one item per entry, the selected index,
// and the selection callback (given the navigation index).
class DashboardNavSurface : public QWidget {
    Q_OBJECT

public:
    using OnSelected = std::function<void(int navIndex)>;

    void setEntries(const QList<AppShellNavEntry> &entries, int selectedIndex);
    void setSelectedIndex(int index);
    int selectedIndex() const { return selectedIndex_; }
    void retranslate();
    const QList<DashboardNavItem *> &items() const { return items_; }
    const QList<AppShellNavEntry> &entries() const { return entries_; }

protected:
    DashboardNavSurface(DashboardNavItem::Style style, const QList<AppShellNavEntry> &entries,
                        int selectedIndex, OnSelected onSelected, QWidget *parent);
    // Places the items; called after they change.
    virtual void placeItems() = 0;

private:
    void rebuildItems();

    DashboardNavItem::Style style_;
    QList<AppShellNavEntry> entries_;
    int selectedIndex_;
    OnSelected onSelected_;
    QList<DashboardNavItem *> items_;
};

} // namespace features::shell
