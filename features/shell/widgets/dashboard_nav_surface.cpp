/*
 * Keeps a list of item widgets in step with a list of entries and forwards clicks to the selection
 * callback by index. A click does not move the highlight by itself; that follows when
 * setSelectedIndex or setEntries is called. Subclasses have to call setEntries once, since the
 * constructor stores the entries without building items.
 */
#include "features/features_namespace.h"
#include "features/shell/widgets/dashboard_nav_surface.h"

namespace features::shell {

DashboardNavSurface::DashboardNavSurface(DashboardNavItem::Style style,
                                         const QList<AppShellNavEntry> &entries,
                                         int selectedIndex, OnSelected onSelected,
                                         QWidget *parent)
    : QWidget(parent)
    , style_(style)
    , entries_(entries)
    , selectedIndex_(selectedIndex)
    , onSelected_(std::move(onSelected))
{
}

void DashboardNavSurface::rebuildItems()
{
    qDeleteAll(items_);
    items_.clear();
    for (int i = 0; i < entries_.size(); ++i) {
        auto *item = new DashboardNavItem(style_, entries_.at(i), i, i == selectedIndex_, this);
        connect(item, &QAbstractButton::clicked, this, [this, i] {
            if (onSelected_)
                onSelected_(i);
        });
        // Children added to a parent that is already visible stay hidden until shown.
        item->show();
        items_.append(item);
    }
    placeItems();
}

void DashboardNavSurface::setEntries(const QList<AppShellNavEntry> &entries, int selectedIndex)
{
    selectedIndex_ = selectedIndex;
    // Unchanged entries keep their widgets, and with them hover and focus. The size test lets the
    // first call through, when the entries already match but no items exist.
    if (entries == entries_ && items_.size() == entries_.size()) {
        setSelectedIndex(selectedIndex);
        return;
    }
    entries_ = entries;
    rebuildItems();
}

void DashboardNavSurface::setSelectedIndex(int index)
{
    selectedIndex_ = index;
    for (DashboardNavItem *item : std::as_const(items_))
        item->setSelectedItem(item->index() == index);
}

void DashboardNavSurface::retranslate()
{
    for (DashboardNavItem *item : std::as_const(items_))
        item->retranslate();
    update();
}

} // namespace features::shell
