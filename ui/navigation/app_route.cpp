/*
 * Holds what pages and popups share: a promise started at construction and finished once, by
 * complete, and a lookup from a widget up through its parents to its route.
 */
#include "ui/navigation/app_route.h"
#include "ui/ui_namespace.h"

#include <QWidget>

namespace ui {

AppRoute::AppRoute(Kind kind, QObject *parent)
    : QObject(parent)
    , kind_(kind)
{
    promise_.start();
    future_ = promise_.future();
}

AppRoute::~AppRoute()
{
    // Has no effect if a value was already given; otherwise waiters get an invalid QVariant.
    complete(QVariant());
    // The guarded pointer is null if the widget's parent already deleted it.
    delete widget_.data();
}

AppRoute *AppRoute::of(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const QVariant v = w->property(routeProperty);
        if (v.isValid())
            return qobject_cast<AppRoute *>(v.value<QObject *>());
    }
    return nullptr;
}

void AppRoute::attach(AppNavigator *navigator)
{
    navigator_ = navigator;
    active_ = true;
}

void AppRoute::complete(const QVariant &value)
{
    if (completed_)
        return;
    completed_ = true;
    promise_.addResult(value);
    promise_.finish();
}

void AppRoute::layout(const QSize &area)
{
    if (widget_)
        widget_->setGeometry(QRect(QPoint(0, 0), area));
}

void AppRoute::animateIn(bool)
{
}

void AppRoute::animateOut(bool, std::function<void()> done)
{
    done();
}

} // namespace ui
