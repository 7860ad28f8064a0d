/*
 * Accepts pointer events in event() before the QWidget handlers see them, so they do not travel on
 * to the parent; blocked keys end the same way.
 */
#include "common/widgets/app_input_blocker.h"
#include "common/common_namespace.h"

#include <QEvent>

namespace common {

AppInputBlocker::AppInputBlocker(QWidget *parent, const QString &objectName, Keys keys)
    : QWidget(parent)
    , keys_(keys)
{
    setObjectName(objectName);
    setAttribute(Qt::WA_NoSystemBackground);
    // Key events go to the focused widget, not the topmost one, so blocking them needs a cover
    // that can hold focus.
    if (keys_ == Keys::blocked)
        setFocusPolicy(Qt::StrongFocus);
    hide();
}

bool AppInputBlocker::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        event->accept();
        return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        if (keys_ == Keys::passed)
            return QWidget::event(event);
        event->accept();
        return true;
    default:
        return QWidget::event(event);
    }
}

} // namespace common
