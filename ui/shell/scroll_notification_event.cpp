/*
 * Gives the event one type for the whole process and delivers a notification synchronously up the
 * parent chain, with a fresh event for each ancestor.
 */
#include "ui/shell/scroll_notification_event.h"
#include "ui/ui_namespace.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QWidget>

namespace ui {

QEvent::Type ScrollNotificationEvent::eventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void ScrollNotificationEvent::dispatch(QWidget *scrollView, ScrollNotification notification)
{
    for (QWidget *w = scrollView ? scrollView->parentWidget() : nullptr; w;
         w = w->parentWidget()) {
        ScrollNotificationEvent event(notification);
        QCoreApplication::sendEvent(w, &event);
        // Raised after the send, so the nearest enclosing scroll area still receives 0 and its own
        // ancestors receive 1.
        if (qobject_cast<QAbstractScrollArea *>(w))
            ++notification.depth;
    }
}

} // namespace ui
