#pragma once

#include "ui/shell/scroll_notification.h"
#include "ui/ui_namespace.h"

#include <QEvent>

class QWidget;

namespace ui {

// Carries a ScrollNotification up the widget tree: sent to each ancestor of the scroll view in
// turn, like a bubbling notification. Handlers read it and leave it travelling.
class ScrollNotificationEvent : public QEvent {
public:
    static QEvent::Type eventType();

    explicit ScrollNotificationEvent(const ScrollNotification &notification)
        : QEvent(eventType())
        , notification_(notification)
    {
    }

    const ScrollNotification &notification() const { return notification_; }

    // Sends `notification` from `scrollView` to every ancestor; the depth grows by one for
    // every further scroll view on the way.
    static void dispatch(QWidget *scrollView, ScrollNotification notification);

private:
    ScrollNotification notification_;
};

} // namespace ui
