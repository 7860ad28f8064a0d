#pragma once

#include "features/features_namespace.h"
#include "features/shell/widgets/dashboard_nav_surface.h"

#include <QPointer>
#include <QWidget>

namespace ui { class AppGlassOverlayHost; }

namespace features::shell {

// The responsive frame of the shell: the sidebar beside the content on wide windows, the rail on
// small landscape windows, and otherwise the content under a frosted bottom bar that hides with
// the chrome. All of it on the page background.
class DashboardShell : public QWidget {
    Q_OBJECT

public:
    enum class Surface { sidebar, rail, bottomBar };

    DashboardShell(const QList<AppShellNavEntry> &entries, int selectedIndex,
                   DashboardNavSurface::OnSelected onSelected, QWidget *content,
                   QWidget *parent = nullptr);

    void update(const QList<AppShellNavEntry> &entries, int selectedIndex);
    // Replaces the content (a fresh pager after a change of slide axis).
    void setContent(QWidget *content);
    QWidget *content() const { return content_; }
    Surface surface() const { return surface_; }
    DashboardNavSurface *navigation() const { return navigation_; }
    AppGlassOverlayHost *bottomHost() const { return bottomHost_; }
    void retranslate();
    // Applies the chrome visibility to the bottom bar.
    void syncChrome(bool animate);

    static Surface surfaceFor(const QSizeF &windowSize);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuildFrame();
    void place();

    QList<AppShellNavEntry> entries_;
    int selectedIndex_;
    DashboardNavSurface::OnSelected onSelected_;
    QPointer<QWidget> content_;
    Surface surface_;
    bool built_ = false;
    DashboardNavSurface *navigation_ = nullptr;
    AppGlassOverlayHost *bottomHost_ = nullptr;
};

} // namespace features::shell
