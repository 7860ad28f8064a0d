#pragma once

#include "ui/ui_namespace.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QVariant>

#include <functional>

class QWidget;

namespace ui {

class AppNavigator;

// One entry of a navigator's stack: a full page or a popup (sheet, dialog) over the pages.
// The navigator owns it from push to pop; the value it is popped with completes its future
// (an invalid QVariant when it was dismissed without one).
class AppRoute : public QObject {
    Q_OBJECT

public:
    enum class Kind { page, popup };
    static constexpr const char *routeProperty = "korvalineAppRoute";

    explicit AppRoute(Kind kind, QObject *parent = nullptr);
    ~AppRoute() override;

    Kind kind() const { return kind_; }
    bool isPopup() const { return kind_ == Kind::popup; }
    QWidget *widget() const { return widget_; }
    AppNavigator *navigator() const { return navigator_; }
    QFuture<QVariant> result() const { return future_; }
    bool isCompleted() const { return completed_; }
    // Whether the route is on its navigator's stack (not yet popped or removed).
    bool isActive() const { return active_; }

    // A tap on the barrier (popups) or a back request closes the route without a value.
    virtual bool barrierDismissible() const { return true; }
    // How long the enter motion runs; pages below stay drawn until it has finished.
    virtual int enterDurationMs() const { return 0; }

    // A page with work the user would lose installs an interceptor: every pop of the route
    // (back request, header back, a programmatic pop) asks it first and happens only when it
    // answers true; when it refuses, it decides itself what follows. Removing the route
    // (`AppNavigator::removeRoute`) bypasses it.
    using PopInterceptor = std::function<bool()>;
    void setPopInterceptor(PopInterceptor interceptor) { popInterceptor_ = std::move(interceptor); }
    bool allowsPop() const { return !popInterceptor_ || popInterceptor_(); }

    // The route that `widget` belongs to, or null.
    static AppRoute *of(const QWidget *widget);

protected:
    friend class AppNavigator;

    // Builds the route's widget as a child of the navigator; called once, on push.
    virtual QWidget *createWidget(QWidget *navigatorWidget) = 0;
    // Lays the widget out over the navigator's whole area.
    virtual void layout(const QSize &area);
    // Enter and exit motion; `done` runs once the exit has finished.
    virtual void animateIn(bool animated);
    virtual void animateOut(bool animated, std::function<void()> done);

private:
    void attach(AppNavigator *navigator);
    void complete(const QVariant &value);

    Kind kind_;
    QPointer<QWidget> widget_;
    AppNavigator *navigator_ = nullptr;
    QPromise<QVariant> promise_;
    QFuture<QVariant> future_;
    bool completed_ = false;
    bool active_ = false;
    PopInterceptor popInterceptor_;
    // What had the keyboard focus in this route when another route came over it, given back when
    // this route is on top again (the desktop's dialog returns the focus to where it was).
    QPointer<QWidget> focusWhenCovered_;
};

} // namespace ui
