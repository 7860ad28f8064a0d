/*
 * Calls back when the scroll position comes within one view height of the end, checking after each
 * change of the scroll bar's value or range.
 */
#include "common/lists/list_end_watcher.h"
#include "common/common_namespace.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

namespace common {

ListEndWatcher::ListEndWatcher(QAbstractScrollArea *area, std::function<void()> nearEnd)
    : QObject(area)
    , area_(area)
    , nearEnd_(std::move(nearEnd))
{
    QScrollBar *bar = area->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &ListEndWatcher::check);
    connect(bar, &QScrollBar::rangeChanged, this, &ListEndWatcher::check);
}

void ListEndWatcher::check()
{
    if (!area_->isVisible() || !nearEnd_)
        return;
    const QScrollBar *bar = area_->verticalScrollBar();
    // With a maximum of 1000 and a 400 px view this holds from value 600 on.
    if (bar->maximum() - bar->value() <= area_->viewport()->height())
        nearEnd_();
}

} // namespace common
