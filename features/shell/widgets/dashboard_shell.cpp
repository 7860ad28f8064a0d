/*
 * Chooses a navigation surface from the window size and arranges it with the content. The first
 * resize builds the frame; later ones only move the parts unless the size now calls for another
 * surface. A rebuild replaces the navigation and any bottom host but carries the same content
 * widget over, so its state survives. Entries, selected index and callback are kept here so that
 * each new surface can be created from them.
 */
#include "features/features_namespace.h"
#include "features/shell/widgets/dashboard_shell.h"

#include "core/stores/app_settings.h"
#include "features/shell/widgets/dashboard_bottom_navigation_bar.h"
#include "features/shell/widgets/dashboard_navigation_rail.h"
#include "features/shell/widgets/dashboard_sidebar.h"
#include "ui/glass/app_glass_overlay_host.h"
#include "ui/scaffold/app_chrome_visibility.h"
#include "ui/shell/app_shell_controller.h"
#include "ui/shell/app_shell_layout.h"
#include "ui/theme/app_surface_colors.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QPainter>

namespace features::shell {

// The sidebar test comes first, so a size that passes both tests gets the sidebar; the bottom bar
// is what remains.
DashboardShell::Surface DashboardShell::surfaceFor(const QSizeF &windowSize)
{
    if (AppShellLayout::usesDesktopSidebar(windowSize))
        return Surface::sidebar;
    if (AppShellLayout::usesPhoneLandscapeRail(windowSize))
        return Surface::rail;
    return Surface::bottomBar;
}

DashboardShell::DashboardShell(const QList<AppShellNavEntry> &entries, int selectedIndex,
                               DashboardNavSurface::OnSelected onSelected,
                               QWidget *content, QWidget *parent)
    : QWidget(parent)
    , entries_(entries)
    , selectedIndex_(selectedIndex)
    , onSelected_(std::move(onSelected))
    , content_(content)
    , surface_(Surface::sidebar)
{
    setObjectName(QStringLiteral("dashboardShell"));
    // The shell covers its whole area in the page colour, so nothing beneath it is ever painted:
    // a full-window repaint (a sheet's barrier, a theme change) fills the window once, not twice.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Only adopted here. Position and navigation follow in the first resizeEvent, while built_ is
    // still false.
    content_->setParent(this);
    connect(&AppShellController::instance(), &AppShellController::chromeVisibleChanged, this,
            [this] { syncChrome(AppShellController::instance().animate()); });
    connect(&AppSettings::instance(), &AppSettings::autoHideChromeOnScrollChanged, this,
            [this] { syncChrome(false); });
}

// The stored copies matter even before a surface exists: rebuildFrame creates the next one from
// them. The frame itself is not rebuilt here.
void DashboardShell::update(const QList<AppShellNavEntry> &entries, int selectedIndex)
{
    entries_ = entries;
    selectedIndex_ = selectedIndex;
    if (navigation_)
        navigation_->setEntries(entries, selectedIndex);
}

void DashboardShell::setContent(QWidget *content)
{
    QWidget *old = content_;
    content_ = content;
    // Makes the frame count as unbuilt until rebuildFrame has finished with the new content.
    built_ = false;
    rebuildFrame();
    // Deleted once control returns to the event loop, so a call that came from within the old
    // content can finish. Passing the current content again keeps it.
    if (old && old != content)
        old->deleteLater();
}

void DashboardShell::retranslate()
{
    if (navigation_)
        navigation_->retranslate();
    // The brand text is not among the items, so the shared retranslate does not reach it. The cast
    // gives null for the other surfaces, and for no surface at all.
    if (auto *sidebar = qobject_cast<DashboardSidebar *>(navigation_))
        sidebar->retranslateBrand();
}

void DashboardShell::syncChrome(bool animate)
{
    // A bottom host exists only while the bottom bar is the surface; the sidebar and the rail stay
    // visible.
    if (!bottomHost_)
        return;
    // The bottom bar follows the chrome whenever auto-hide is on.
    const bool visible = !AppChromeVisibility::autoHideChromeOnScroll()
                         || AppShellController::instance().chromeVisible();
    bottomHost_->setBarVisible(visible, animate);
}

void DashboardShell::rebuildFrame()
{
    const QSizeF window = this->window() ? QSizeF(this->window()->size()) : QSizeF(size());
    // A window without a usable size yet falls back to the shell's own size.
    surface_ = surfaceFor(window.isEmpty() ? QSizeF(size()) : window);
    // The content must outlive the old frame: take it out before deleting.
    if (content_)
        content_->setParent(this);
    // Deleted at once, which also removes it from the bottom host if it sits there. The host goes
    // afterwards, so the order is content out, navigation, host.
    delete navigation_;
    navigation_ = nullptr;
    if (bottomHost_) {
        // Detaching hides the old host immediately, so it does not cover the new frame while its
        // deletion is pending.
        bottomHost_->setParent(nullptr);
        bottomHost_->deleteLater();
        bottomHost_ = nullptr;
    }
    switch (surface_) {
    case Surface::sidebar:
        navigation_ = new DashboardSidebar(entries_, selectedIndex_, onSelected_, this);
        break;
    case Surface::rail:
        navigation_ = new DashboardNavigationRail(entries_, selectedIndex_, onSelected_, this);
        break;
    case Surface::bottomBar: {
        // Created without a parent because the host receives it along with the content; place then
        // sizes the host instead of the two separately.
        navigation_ = new DashboardBottomNavigationBar(entries_, selectedIndex_, onSelected_);
        bottomHost_ = new AppGlassOverlayHost(AppGlassEdge::bottom, navigation_, content_,
                                              std::nullopt, AppGlassInsetMode::mediaQuery, true,
                                              this);
        bottomHost_->show();
        // A new host has to take on the current chrome state, without an animation that would make
        // a rebuild look like a scroll.
        syncChrome(false);
        break;
    }
    }
    navigation_->show();
    if (content_)
        content_->show();
    built_ = true;
    place();
}

void DashboardShell::place()
{
    const QRect r = rect();
    switch (surface_) {
    case Surface::sidebar:
    case Surface::rail: {
        // Both side surfaces fix their width in the constructor, so it is valid before any layout.
        // With the 240 sidebar in a shell 1280 wide, the content starts at 240 and gets 1040.
        const int w = navigation_->width();
        navigation_->setGeometry(0, 0, w, r.height());
        if (content_)
            content_->setGeometry(w, 0, r.width() - w, r.height());
        break;
    }
    case Surface::bottomBar:
        bottomHost_->setGeometry(r);
        break;
    }
}

void DashboardShell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QSizeF window = this->window() ? QSizeF(this->window()->size()) : QSizeF(size());
    // The surface depends on the window, not on the shell's own rectangle, and is compared on each
    // resize so that crossing a size limit swaps the frame.
    if (!built_ || surfaceFor(window) != surface_)
        rebuildFrame();
    else
        place();
}

void DashboardShell::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), AppSurfaceColors::pageColor(VyrelThemeScope::isDark()));
}

} // namespace features::shell
