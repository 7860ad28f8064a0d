/*
 * Turns the signals of a scroll area's vertical bar into start, update and end notifications
 * dispatched from the area. Start and end come from pressing and releasing the slider; a value
 * change gives an update with the difference from the last value seen, marked as a drag while the
 * slider is held.
 */
#include "ui/shell/app_scroll_notifier.h"
#include "ui/ui_namespace.h"

#include "ui/shell/scroll_notification_event.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

namespace ui {

AppScrollNotifier *AppScrollNotifier::attach(QAbstractScrollArea *area)
{
    return new AppScrollNotifier(area);
}

AppScrollNotifier::AppScrollNotifier(QAbstractScrollArea *area)
    : QObject(area)
    , area_(area)
{
    QScrollBar *bar = area->verticalScrollBar();
    // The first delta counts from the present position: attached at 40, a move to 55 reports 15.
    lastValue_ = bar->value();
    connect(bar, &QScrollBar::valueChanged, this, &AppScrollNotifier::onValueChanged);
    connect(bar, &QScrollBar::sliderPressed, this, [this] {
        sliderDragging_ = true;
        ScrollNotification n;
        n.kind = ScrollNotification::Kind::start;
        n.pixels = area_->verticalScrollBar()->value();
        n.maxScrollExtent = area_->verticalScrollBar()->maximum();
        ScrollNotificationEvent::dispatch(area_, n);
    });
    connect(bar, &QScrollBar::sliderReleased, this, [this] {
        sliderDragging_ = false;
        ScrollNotification n;
        n.kind = ScrollNotification::Kind::end;
        n.pixels = area_->verticalScrollBar()->value();
        n.maxScrollExtent = area_->verticalScrollBar()->maximum();
        ScrollNotificationEvent::dispatch(area_, n);
    });
}

void AppScrollNotifier::onValueChanged(int value)
{
    if (!area_)
        return;
    ScrollNotification n;
    n.kind = ScrollNotification::Kind::update;
    n.delta = value - lastValue_;
    n.fromDrag = sliderDragging_;
    n.pixels = value;
    n.maxScrollExtent = area_->verticalScrollBar()->maximum();
    // Stored before the dispatch, so that a listener that scrolls the area again still gets a
    // correct delta.
    lastValue_ = value;
    ScrollNotificationEvent::dispatch(area_, n);
}

} // namespace ui
