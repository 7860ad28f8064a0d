/*
 * Puts a tab page's header and body into a glass overlay host, with the body wrapped in a widget
 * that centres it and limits its width. syncChrome works out the bar's visibility from the window
 * size, the auto-hide setting and the shell controller, so each of these has its own trigger:
 * resize and show events, the settings signal and the controller's signal. Theme changes go
 * straight to the header.
 */
#include "ui/scaffold/app_tab_page_scaffold.h"
#include "ui/ui_namespace.h"

#include "core/stores/app_settings.h"
#include "ui/glass/app_glass_chrome.h"
#include "ui/glass/app_glass_overlay_host.h"
#include "ui/glass/app_view_insets.h"
#include "ui/scaffold/app_chrome_visibility.h"
#include "ui/scaffold/app_tab_page_header.h"
#include "ui/shell/app_shell_controller.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ui {

namespace {

// Centres the body at its maximum width with 8 px at each side and the bottom spacing below,
// and hands the bars' insets on to it.
class CentredBody : public QWidget {
public:
    CentredBody(QWidget *body, qreal maxWidth, qreal bottomSpacing, QWidget *parent = nullptr)
        : QWidget(parent)
        , body_(body)
        , maxWidth_(maxWidth)
        , bottomSpacing_(bottomSpacing)
    {
        body_->setParent(this);
        // Changing a widget's parent hides it, so it has to be shown again explicitly.
        body_->show();
    }

protected:
    void resizeEvent(QResizeEvent *) override { place(); }
    bool event(QEvent *e) override
    {
        // A dynamic property set on this widget runs the placement again, which also copies the
        // current insets to the body.
        if (e->type() == QEvent::DynamicPropertyChange)
            place();
        return QWidget::event(e);
    }

private:
    void place()
    {
        // With a maximum of 1000, a width of 1200 gives w = 1000 and x = 100, and a width of 400
        // gives w = 384 and x = 8. The inner qMax keeps a width under 16 from going negative.
        const int w = qMin(qRound(maxWidth_), qMax(0, width() - 16));
        const int x = (width() - w) / 2;
        body_->setGeometry(x, 0, w, qMax(0, height() - qRound(bottomSpacing_)));
        AppViewInsets::set(body_, AppViewInsets::of(this));
    }

    QWidget *body_;
    qreal maxWidth_;
    qreal bottomSpacing_;
};

} // namespace

AppTabPageScaffold::AppTabPageScaffold(const QString &title, QWidget *body,
                                       const QList<QWidget *> &actions, QWidget *toolbar,
                                       qreal maxContentWidth, qreal bottomSpacing, QWidget *parent)
    : QWidget(parent)
    , header_(new AppTabPageHeader(title, actions, toolbar, maxContentWidth))
    , body_(body)
{
    auto *centred = new CentredBody(body, maxContentWidth, bottomSpacing);
    host_ = new AppGlassOverlayHost(AppGlassEdge::top, header_, centred,
                                    toolbar ? std::optional<qreal>(140) : std::nullopt,
                                    AppGlassInsetMode::mediaQuery, true, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(host_);

    connect(&AppShellController::instance(), &AppShellController::chromeVisibleChanged, this,
            [this] { syncChrome(AppShellController::instance().animate()); });
    connect(&AppSettings::instance(), &AppSettings::autoHideChromeOnScrollChanged, this,
            [this] { syncChrome(false); });
    connect(&VyrelThemeScope::instance(), &VyrelThemeScope::themeChanged, header_,
            &AppTabPageHeader::applyTheme);
}

void AppTabPageScaffold::setTitle(const QString &title)
{
    header_->setTitle(title);
}

void AppTabPageScaffold::syncChrome(bool animate)
{
    // The phone test needs the size of the whole window, since this page can be smaller than it.
    const QSizeF window = this->window() ? QSizeF(this->window()->size()) : QSizeF(size());
    host_->setBarVisible(AppChromeVisibility::barVisible(window), animate);
}

void AppTabPageScaffold::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    syncChrome(false);
}

void AppTabPageScaffold::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The page can become visible without a resize, so the bar is brought up to date here as well.
    syncChrome(false);
}

} // namespace ui
