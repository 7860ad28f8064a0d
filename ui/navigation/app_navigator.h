#pragma once

#include "ui/navigation/app_route.h"
#include "ui/ui_namespace.h"

#include <QList>
#include <QPointer>
#include <QWidget>

namespace ui {

class AppNavigatorObserver;
class AppOverlayEntry;

// A stack of routes drawn in one widget: pages, and popups (sheets, dialogs) above them, with
// an overlay layer for toasts and blocking layers on top of everything. Code without a widget
// of its own reaches the application's navigator through NavigationService.
class AppNavigator : public QWidget {
    Q_OBJECT

public:
    explicit AppNavigator(QWidget *parent = nullptr);
    ~AppNavigator() override;

    // Takes ownership; the future completes with the value the route is popped with.
    QFuture<QVariant> push(AppRoute *route, bool animated = true);
    // Replaces the top route with `route` (the old one completes with no value).
    QFuture<QVariant> pushReplacement(AppRoute *route, bool animated = false);
    // Puts `route` on the stack and removes every other route, so that no back action leads
    // behind it (the shell after sign-in, the sign-in screen after a sign-out).
    QFuture<QVariant> pushAndRemoveAll(AppRoute *route, bool animated = false);
    bool canPop() const;
    // Pops the top route when there is one below it; whether it did.
    bool maybePop(const QVariant &result = QVariant());
    // Takes `route` off the stack, completing it with `result`.
    void removeRoute(AppRoute *route, const QVariant &result = QVariant());
    // A back action (Escape): closes the top popup, else goes back a page, else leaves the app.
    void handleBackRequest();
    void notifyUserGestureStarted();

    const QList<AppRoute *> &routes() const { return routes_; }
    AppRoute *topRoute() const { return routes_.isEmpty() ? nullptr : routes_.last(); }

    void addObserver(AppNavigatorObserver *observer);
    void removeObserver(AppNavigatorObserver *observer);

    // Puts `entry` above every route; it is removed by deleting it.
    void insertOverlay(AppOverlayEntry *entry);
    QList<AppOverlayEntry *> overlayEntries() const;

    // Pops the route that holds `context` with `result`; whether there was one.
    static bool popRouteOf(const QWidget *context, const QVariant &result = QVariant());
    // The navigator holding `context`: the nearest one, or with `root` the outermost one.
    static AppNavigator *of(const QWidget *context, bool root = false);

Q_SIGNALS:
    void routesChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;
    // Enter that nothing focused took (a text field passes it on): the top route's default
    // button.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void install(AppRoute *route, bool animated);
    // Notes where the focus is in the route about to be covered.
    void rememberFocusOf(AppRoute *route);
    // Puts the keyboard focus in the top route once the current events are done (and after the
    // observers' own reaction to the change): back where it was, else the first field, else the
    // route itself, so Enter, Escape and Tab keep working from the keyboard.
    void settleFocusLater();
    void settleFocus();
    void updatePageVisibility();
    void raiseOverlays();

    QList<AppRoute *> routes_;
    QList<AppNavigatorObserver *> observers_;
    QList<QPointer<AppOverlayEntry>> overlays_;
};

} // namespace ui
