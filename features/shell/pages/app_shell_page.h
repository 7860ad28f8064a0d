#pragma once

#include "features/features_namespace.h"
#include "features/shell/models/app_shell_nav_entry.h"
#include "features/shell/widgets/app_shell_tab_pager.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace features::shell {

class DashboardShell;

// The main screen of a signed-in user (and of the local-only guest): the tabs the user may see,
// in a sidebar, a rail or a bottom bar by window size. After its first frame it starts the
// post-sign-in work and opens the user's default tab; it corrects a selection the user may not
// see and shows the auto-hiding chrome again after the window changes size.
class AppShellPage : public QWidget {
    Q_OBJECT

public:
    using PageFactory = std::function<QWidget *()>;

    explicit AppShellPage(QWidget *parent = nullptr);

    // The screen of a tab, installed by the feature that owns it; tabs without one show an
    // empty page with the tab's title.
    static void setTabPageFactory(int tab, PageFactory factory);
    // The screen installed for a tab; empty while none is.
    static PageFactory tabPageFactory(int tab);
    // Work that starts once the shell has drawn its first frame (the post-sign-in work).
    static void setAfterFirstFrame(std::function<void()> work);

    DashboardShell *dashboard() const { return shell_; }
    AppShellTabPager *pager() const { return pager_; }
    QWidget *waitingPage() const { return waiting_; }
    const QList<AppShellNavEntry> &entries() const { return entries_; }

public Q_SLOTS:
    // Rebuilds from the selected tab, the theme, the language and the current user.
    void rebuild();
    // The language changed: every label is looked up again.
    void retranslate();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;

private:
    QList<AppShellTabPager::Page> pagesFor(const QList<AppShellNavEntry> &entries) const;
    static QWidget *buildTabPage(int tab);
    AppShellTabPager::Axis axisForWindow() const;
    void onDestinationSelected(int navIndex);
    void showWaiting(bool waiting);

    QList<AppShellNavEntry> entries_;
    DashboardShell *shell_ = nullptr;
    AppShellTabPager *pager_ = nullptr;
    QWidget *waiting_ = nullptr;
    std::optional<QSize> lastSize_;
    bool firstFrameDone_ = false;
    bool correctionScheduled_ = false;
};

} // namespace features::shell
