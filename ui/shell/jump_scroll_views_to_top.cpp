#include "features/features_namespace.h"
#include "features/shell/utils/jump_app_shell_tab_scroll_views_to_top.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

namespace features::shell {

void jumpAppShellTabScrollViewsToTop(const QList<QAbstractScrollArea *> &scrollViews)
{
    const QList<QAbstractScrollArea *> copy = scrollViews;
    for (QAbstractScrollArea *view : copy) {
        if (view)
            view->verticalScrollBar()->setValue(view->verticalScrollBar()->minimum());
    }
}

} // namespace features::shell
