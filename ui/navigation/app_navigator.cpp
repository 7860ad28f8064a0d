/*
 * Manages a stack of routes whose last entry is the top, each with a widget inside this one, and
 * overlays kept above them. Adding a route goes through install, which creates, places, shows and
 * focuses its widget; taking one away completes its result, informs the observers and deletes it
 * later. Pages hidden by a later page are switched off after each change. Focus is remembered when
 * a route is covered and settled from the event loop after routes leave. Escape and the mouse's
 * back button share one path.
 */
#include "ui/navigation/app_navigator.h"
#include "ui/ui_namespace.h"

#include "ui/navigation/app_navigator_observer.h"
#include "ui/navigation/app_overlay_entry.h"
#include "ui/navigation/app_task_service.h"
#include "ui/utils/app_keyboard.h"

#include <QApplication>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QShortcut>
#include <QTimer>

namespace ui {

AppNavigator::AppNavigator(QWidget *parent)
    : QWidget(parent)
{
    // The window's, not the focused widget's: after a route changes nothing may hold the focus,
    // and Escape must still close the sheet or go back.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    AppKeyboard::followInput();
    connect(escape, &QShortcut::activated, this, &AppNavigator::handleBackRequest);
}

AppNavigator::~AppNavigator()
{
    // Empties the stack before deleting, so code run by a route's destruction does not find
    // deleted routes in it.
    const QList<AppRoute *> routes = std::exchange(routes_, {});
    for (AppRoute *r : routes)
        delete r;
}

QFuture<QVariant> AppNavigator::push(AppRoute *route, bool animated)
{
    AppRoute *previous = topRoute();
    // Must come before install, which moves the focus into the new page.
    rememberFocusOf(previous);
    routes_.append(route);
    install(route, animated);
    for (AppNavigatorObserver *o : std::as_const(observers_))
        o->didPush(route, previous);
    Q_EMIT routesChanged();
    return route->result();
}

QFuture<QVariant> AppNavigator::pushReplacement(AppRoute *route, bool animated)
{
    AppRoute *old = topRoute();
    if (old) {
        // The old route leaves the stack and completes with an empty value before the new one goes
        // in. On an empty stack this acts as a plain push, with null as the old route for the
        // observers.
        routes_.removeLast();
        old->active_ = false;
        old->complete(QVariant());
    }
    routes_.append(route);
    install(route, animated);
    if (old)
        old->deleteLater();
    for (AppNavigatorObserver *o : std::as_const(observers_))
        o->didReplace(route, old);
    // Queued after the observers have run, so that a focus clear they queue comes first and does
    // not undo the settled focus.
    settleFocusLater();
    Q_EMIT routesChanged();
    return route->result();
}

QFuture<QVariant> AppNavigator::pushAndRemoveAll(AppRoute *route, bool animated)
{
    const QList<AppRoute *> old = routes_;
    routes_.clear();
    for (AppRoute *r : old) {
        r->active_ = false;
        r->complete(QVariant());
    }
    routes_.append(route);
    install(route, animated);
    for (AppRoute *r : old) {
        // The previous route is null because the routes below were removed along with this one.
        for (AppNavigatorObserver *o : std::as_const(observers_))
            o->didRemove(r, nullptr);
        r->deleteLater();
    }
    settleFocusLater();
    Q_EMIT routesChanged();
    return route->result();
}

void AppNavigator::install(AppRoute *route, bool animated)
{
    route->setParent(this);
    route->attach(this);
    QWidget *w = route->createWidget(this);
    route->widget_ = w;
    w->setProperty(AppRoute::routeProperty, QVariant::fromValue<QObject *>(route));
    // Placed before it is shown, so the page does not appear at a wrong size first.
    route->layout(size());
    w->show();
    w->raise();
    // Raising the new page put it above the overlays too, so they go back on top.
    raiseOverlays();
    const bool animate = animated && isVisible();
    route->animateIn(animate);
    // When no field takes the focus, the page itself does, so that unhandled keys travel up from
    // it to this navigator.
    if (!AppKeyboard::opensWithFieldFocus(w) || !AppKeyboard::focusFirstField(w))
        w->setFocus(Qt::OtherFocusReason);
    // The page below stays visible while the new one animates in. The delayed call reads the stack
    // as it is then, so a route popped meanwhile does no harm.
    if (animate && route->enterDurationMs() > 0) {
        QTimer::singleShot(route->enterDurationMs(), this, [this] { updatePageVisibility(); });
    } else {
        updatePageVisibility();
    }
}

bool AppNavigator::canPop() const
{
    // The last route counts as the root and is not popped from here.
    return routes_.size() > 1;
}

bool AppNavigator::maybePop(const QVariant &result)
{
    if (!canPop() || !topRoute()->allowsPop())
        return false;
    removeRoute(topRoute(), result);
    return true;
}

void AppNavigator::removeRoute(AppRoute *route, const QVariant &result)
{
    const qsizetype index = routes_.indexOf(route);
    // A route no longer in the stack is ignored, so a second removal neither completes it again
    // nor informs the observers twice.
    if (index < 0)
        return;
    const bool wasTop = index == routes_.size() - 1;
    routes_.removeAt(index);
    route->active_ = false;
    route->complete(result);
    // After the removal, index - 1 is still the route below: taking index 2 out of three leaves
    // index 1 as the previous one.
    AppRoute *previous = index > 0 ? routes_.at(index - 1) : nullptr;
    // Shows the page below before the top one animates out. The leaving route is no longer in the
    // stack, so its own widget is not touched.
    updatePageVisibility();
    for (AppNavigatorObserver *o : std::as_const(observers_)) {
        if (wasTop)
            o->didPop(route, previous);
        else
            o->didRemove(route, previous);
    }
    if (wasTop)
        settleFocusLater();
    Q_EMIT routesChanged();
    // The route may be destroyed before its animation ends, and the callback must then do nothing.
    QPointer<AppRoute> guard(route);
    // A page on its way out takes no more clicks.
    if (QWidget *w = route->widget())
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    route->animateOut(wasTop && isVisible(), [guard] {
        if (guard)
            guard->deleteLater();
    });
}

void AppNavigator::rememberFocusOf(AppRoute *route)
{
    QWidget *focused = QApplication::focusWidget();
    QWidget *page = route ? route->widget() : nullptr;
    // Focus outside the page, such as in an overlay, is not recorded and leaves an earlier memory
    // in place.
    if (page && focused && (focused == page || page->isAncestorOf(focused)))
        route->focusWhenCovered_ = focused;
}

void AppNavigator::settleFocusLater()
{
    QTimer::singleShot(0, this, [this] { settleFocus(); });
}

void AppNavigator::settleFocus()
{
    AppRoute *top = topRoute();
    QWidget *page = top ? top->widget() : nullptr;
    if (!page || !page->isVisible())
        return;
    QWidget *focused = QApplication::focusWidget();
    // Focus already inside the top page stays, for example in the field that install chose.
    if (focused && (focused == page || page->isAncestorOf(focused)))
        return;
    // Focus held by something above the routes (a toast's button, a blocking overlay) stays.
    for (const auto &overlay : std::as_const(overlays_)) {
        if (focused && overlay && (focused == overlay || overlay->isAncestorOf(focused)))
            return;
    }
    // The memory is used up here whether or not it still fits. A widget deleted, hidden, disabled
    // or moved elsewhere since then falls through to the page's usual focus.
    const QPointer<QWidget> before = std::exchange(top->focusWhenCovered_, nullptr);
    if (before && before->isVisible() && before->isEnabled() && page->isAncestorOf(before)) {
        before->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!AppKeyboard::opensWithFieldFocus(page) || !AppKeyboard::focusFirstField(page))
        page->setFocus(Qt::OtherFocusReason);
}

void AppNavigator::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter on the number pad carries the keypad modifier, which must not count as a held key.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    AppRoute *top = topRoute();
    // Arrives here when the focused widget left the key unhandled, so a field that uses Enter
    // itself keeps it.
    if (enter && modifiers == Qt::NoModifier && top && AppKeyboard::pressDefaultButton(top->widget())) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AppNavigator::handleBackRequest()
{
    AppRoute *top = topRoute();
    // A popup takes the request either way: a dismissible one closes, another swallows it, and the
    // page below stays.
    if (top && top->isPopup()) {
        if (top->barrierDismissible())
            removeRoute(top, QVariant());
        return;
    }
    // A page that holds the user until they act (the e-mail verification) ignores it.
    if (top && !top->barrierDismissible())
        return;
    // Without this check, a page that refuses to pop would make maybePop fail and send the app to
    // the background.
    if (top && canPop() && !top->allowsPop())
        return;
    // By now a failed pop means there is no route beneath to go back to.
    if (!maybePop())
        AppTaskService::moveTaskToBackground();
}

void AppNavigator::notifyUserGestureStarted()
{
    AppRoute *top = topRoute();
    AppRoute *previous = routes_.size() > 1 ? routes_.at(routes_.size() - 2) : nullptr;
    for (AppNavigatorObserver *o : std::as_const(observers_))
        o->didStartUserGesture(top, previous);
}

void AppNavigator::addObserver(AppNavigatorObserver *observer)
{
    // Adding an observer twice has no effect, so it is told once per change.
    if (!observers_.contains(observer))
        observers_.append(observer);
}

void AppNavigator::removeObserver(AppNavigatorObserver *observer)
{
    observers_.removeAll(observer);
}

void AppNavigator::insertOverlay(AppOverlayEntry *entry)
{
    // The entry becomes a child, so it is destroyed with the navigator at the latest.
    entry->setParent(this);
    overlays_.append(entry);
    entry->setGeometry(entry->geometryIn(size()));
    entry->show();
    entry->raise();
}

QList<AppOverlayEntry *> AppNavigator::overlayEntries() const
{
    QList<AppOverlayEntry *> result;
    for (const auto &e : overlays_) {
        if (e)
            result.append(e);
    }
    return result;
}

void AppNavigator::raiseOverlays()
{
    // Entries destroyed since the last call have turned null and must go before the loop uses the
    // rest.
    overlays_.removeAll(nullptr);
    for (const auto &e : std::as_const(overlays_))
        e->raise();
}

// A page fully covered by a later page is neither painted nor hit-tested; popups keep what is
// below them visible.
void AppNavigator::updatePageVisibility()
{
    bool covered = false;
    for (qsizetype i = routes_.size() - 1; i >= 0; --i) {
        AppRoute *r = routes_.at(i);
        if (QWidget *w = r->widget())
            w->setVisible(!covered);
        // Walking down from the top, the first route that is not a popup hides what lies below.
        // With page A, page B and a popup, the popup and B show and A is hidden.
        if (!r->isPopup())
            covered = true;
    }
}

bool AppNavigator::popRouteOf(const QWidget *context, const QVariant &result)
{
    AppRoute *route = AppRoute::of(context);
    // The route holding the widget is removed even when it is not the top one, but not if it has
    // already left or refuses to pop.
    if (!route || !route->isActive() || !route->navigator() || !route->allowsPop())
        return false;
    route->navigator()->removeRoute(route, result);
    return true;
}

AppNavigator *AppNavigator::of(const QWidget *context, bool root)
{
    AppNavigator *found = nullptr;
    for (const QWidget *w = context; w; w = w->parentWidget()) {
        if (auto *nav = qobject_cast<AppNavigator *>(const_cast<QWidget *>(w))) {
            found = nav;
            // With root set, the climb goes on and later finds replace earlier ones, so the
            // outermost navigator wins.
            if (!root)
                return found;
        }
    }
    return found;
}

void AppNavigator::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Covered routes are laid out as well, so they have the right size when they show again.
    for (AppRoute *r : std::as_const(routes_))
        r->layout(size());
    for (const auto &e : std::as_const(overlays_)) {
        if (e)
            e->setGeometry(e->geometryIn(size()));
    }
}

bool AppNavigator::event(QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() == Qt::BackButton) {
            handleBackRequest();
            return true;
        }
    }
    return QWidget::event(event);
}

} // namespace ui
