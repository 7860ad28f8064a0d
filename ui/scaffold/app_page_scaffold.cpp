/*
 * Lays out a page with or without a header: with one, header and body go into a glass overlay
 * host; without one, the body fills the page. Scroll notifications that reach event() change the
 * shared shell controller, whose chromeVisibleChanged signal comes back to syncChrome, and that
 * sets the bar. Because the controller serves the whole process, a page that closes has to leave
 * the chrome shown for the next one.
 */
#include "ui/scaffold/app_page_scaffold.h"
#include "ui/ui_namespace.h"

#include "ui/glass/app_glass_overlay_host.h"
#include "ui/scaffold/app_chrome_visibility.h"
#include "ui/shell/app_shell_controller.h"
#include "ui/shell/app_shell_layout.h"
#include "ui/shell/scroll_notification_event.h"
#include "ui/theme/app_surface_colors.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace ui {

AppPageScaffold::AppPageScaffold(QWidget *body, QWidget *header,
                                 AppGlassInsetMode insetMode, QWidget *parent)
    : QWidget(parent)
    , body_(body)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (header) {
        host_ = new AppGlassOverlayHost(AppGlassEdge::top, header, body, std::nullopt,
                                        insetMode, true, this);
        layout->addWidget(host_);
        connect(&AppShellController::instance(), &AppShellController::chromeVisibleChanged, this,
                [this] { syncChrome(AppShellController::instance().animate()); });
        // A newly opened page starts with its header shown.
        QTimer::singleShot(0, this, [] {
            if (AppChromeVisibility::autoHideChromeOnScroll())
                AppShellController::instance().showChrome(true);
        });
    } else {
        layout->addWidget(body);
    }
}

AppPageScaffold::~AppPageScaffold()
{
    // The timer's context is the controller, not this page: a timer bound to the page would be
    // dropped with it.
    if (host_) {
        // The chrome of the page underneath comes back without animation.
        QTimer::singleShot(0, &AppShellController::instance(),
                           [] { AppShellController::instance().showChrome(false); });
    }
}

void AppPageScaffold::syncChrome(bool animate)
{
    if (!host_)
        return;
    const QSizeF window = this->window() ? QSizeF(this->window()->size()) : QSizeF(size());
    host_->setBarVisible(AppChromeVisibility::barVisible(window), animate);
}

void AppPageScaffold::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The new size can take the window across the phone limit, so the bar's state is worked out
    // again, without animation.
    syncChrome(false);
}

bool AppPageScaffold::event(QEvent *event)
{
    if (host_ && event->type() == ScrollNotificationEvent::eventType()) {
        const auto *e = static_cast<ScrollNotificationEvent *>(event);
        const QSizeF window = this->window() ? QSizeF(this->window()->size()) : QSizeF(size());
        // Where the chrome follows scrolling, a downward scroll hides the bars only from an offset
        // of 56; elsewhere a scroll notification just sets the shared flag back to shown.
        if (AppChromeVisibility::follows(window))
            AppShellController::instance().handleChromeScrollNotification(e->notification(), 56);
        else
            AppShellController::instance().showChrome(true);
    }
    return QWidget::event(event);
}

void AppPageScaffold::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), AppSurfaceColors::pageColor(VyrelThemeScope::isDark()));
}

} // namespace ui
