/*
 * Moves each listed scroll view to the minimum of its vertical bar, skipping null entries.
 */
#include "ui/shell/jump_scroll_views_to_top.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

namespace ui {

void jumpScrollViewsToTop(const QList<QAbstractScrollArea *> &scrollViews)
{
    // Listeners run by setValue may change the caller's list during the loop.
    const QList<QAbstractScrollArea *> copy = scrollViews;
    for (QAbstractScrollArea *view : copy) {
        if (view)
            view->verticalScrollBar()->setValue(view->verticalScrollBar()->minimum());
    }
}

} // namespace ui
