/*
 * Hosts the shell's tabs and keeps them in step with the signed-in user, the selected tab and the
 * window. Changes of user, tab and slide axis all lead to rebuild(), which shows either a waiting
 * page or the shell with its pager. Tab pages come from factories set through setTabPageFactory(),
 * with a placeholder where there is none. Navigation indices are positions in entries_ and must be
 * turned into tab numbers before activateShellTab() is called.
 */
#include "features/features_namespace.h"
#include "features/shell/pages/app_shell_page.h"

#include "common/widgets/app_circular_progress.h"
#include "core/stores/app_settings.h"
#include "features/auth/controllers/auth_controller.h"
#include "features/auth/utils/current_user.h"
#include "features/shell/constants/app_shell_constants.h"
#include "features/shell/pages/shell_tab_placeholder_page.h"
#include "features/shell/utils/app_shell_nav_destinations.h"
#include "features/shell/utils/app_shell_tab_activation.h"
#include "features/shell/utils/app_shell_tab_policy.h"
#include "features/shell/widgets/configurator_access_gate.h"
#include "features/shell/widgets/dashboard_shell.h"
#include "ui/scaffold/app_chrome_visibility.h"
#include "ui/scaffold/app_page_scaffold.h"
#include "ui/shell/app_shell_controller.h"
#include "ui/shell/app_shell_layout.h"
#include "ui/shell/scroll_notification_event.h"
#include "ui/theme/vyrel_theme_scope.h"
#include "ui/utils/app_keyboard.h"

#include <QApplication>
#include <QGridLayout>
#include <QHash>
#include <QTimer>
#include <QVBoxLayout>
#include "core/startup/hook_audit.h"

namespace features::shell {

namespace {

// The map is a local static, created on first use, so code that runs during static initialisation
// can reach it whatever the order of the source files.
QHash<int, AppShellPage::PageFactory> &factories()
{
    static QHash<int, AppShellPage::PageFactory> f;
    return f;
}

std::function<void()> &afterFirstFrame()
{
    static std::function<void()> work;
    return work;
}

// value() gives an empty function for a tab without a factory, so an unset hook is still passed to
// the sheet under its name.
const core::HookAudit::Registration appShellPageAudit("AppShellPage", [](core::HookAudit::Sheet &sheet) {
    sheet.hook("tabPageFactory(offers)", factories().value(AppShellController::kOffersTab));
    sheet.hook("tabPageFactory(orders)", factories().value(AppShellController::kOrdersTab));
    sheet.hook("tabPageFactory(configurator)", factories().value(AppShellController::kConfiguratorTab));
    sheet.hook("tabPageFactory(reporting)", factories().value(AppShellController::kReportingTab));
    sheet.hook("tabPageFactory(settings)", factories().value(AppShellController::kSettingsTab));
    sheet.hook("afterFirstFrame", afterFirstFrame());
});

} // namespace

void AppShellPage::setTabPageFactory(int tab, PageFactory factory)
{
    // A second call for the same tab replaces the factory; pages already built from the first stay
    // as they are.
    factories().insert(tab, std::move(factory));
}

AppShellPage::PageFactory AppShellPage::tabPageFactory(int tab)
{
    return factories().value(tab);
}

void AppShellPage::setAfterFirstFrame(std::function<void()> work)
{
    afterFirstFrame() = std::move(work);
}

AppShellPage::AppShellPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("appShellPage"));
    // No form: the focus starts on the shell, not in the first tab's inputs.
    AppKeyboard::setOpensWithoutFieldFocus(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&AppShellController::instance(), &AppShellController::selectedTabChanged, this,
            &AppShellPage::rebuild);
    connect(&auth::AuthController::instance(), &auth::AuthController::currentUserChanged, this,
            &AppShellPage::rebuild);
    connect(&VyrelThemeScope::instance(), &VyrelThemeScope::languageChanged, this,
            &AppShellPage::retranslate);
    rebuild();
}

QWidget *AppShellPage::buildTabPage(int tab)
{
    const PageFactory factory = factories().value(tab);
    QWidget *page = factory ? factory() : new ShellTabPlaceholderPage(tab);
    // The gate goes around whatever page the tab has, the placeholder included, which is why
    // retranslate() has to look inside it.
    if (tab == AppShellController::kConfiguratorTab)
        return new ConfiguratorAccessGate(page);
    return page;
}

QList<AppShellTabPager::Page> AppShellPage::pagesFor(const QList<AppShellNavEntry> &entries) const
{
    QList<AppShellTabPager::Page> pages;
    for (const AppShellNavEntry &entry : entries) {
        const int tab = entry.tab;
        // The pager gets builders, not pages. Each captures only the tab number, and the factory
        // is looked up when the builder runs, so one set in the meantime is used.
        pages.append(AppShellTabPager::Page{tab, [tab] { return buildTabPage(tab); }});
    }
    return pages;
}

AppShellTabPager::Axis AppShellPage::axisForWindow() const
{
    const QSizeF window = this->window() ? QSizeF(this->window()->size()) : QSizeF(size());
    return AppShellLayout::usesVerticalTabTransitionOf(window) ? AppShellTabPager::Axis::vertical
                                                                : AppShellTabPager::Axis::horizontal;
}

void AppShellPage::showWaiting(bool waiting)
{
    if (waiting && !waiting_) {
        auto *body = new QWidget;
        auto *grid = new QGridLayout(body);
        grid->addWidget(new AppCircularProgress(32, VyrelThemeScope::current().colors.primary),
                        0, 0, Qt::AlignCenter);
        waiting_ = new AppPageScaffold(body, nullptr,
                                       AppGlassInsetMode::mediaQuery, this);
        waiting_->setObjectName(QStringLiteral("shellWaitingPage"));
        layout()->addWidget(waiting_);
    }
    if (!waiting && waiting_) {
        // Destruction waits for the event loop, but the pointer is cleared now, so a later
        // showWaiting(true) builds a new page instead of reusing a dying one.
        waiting_->deleteLater();
        waiting_ = nullptr;
    }
    if (waiting_)
        waiting_->setVisible(waiting);
    // The shell is only hidden while waiting; it and its pager are kept for the next user with
    // entries.
    if (shell_)
        shell_->setVisible(!waiting);
}

void AppShellPage::rebuild()
{
    const std::optional<auth::AppUser> user = auth::CurrentUser::get();
    entries_ = AppShellNavDestinations::entriesFor(user);
    if (entries_.isEmpty()) {
        // Nobody signed in while connected: only a progress indicator, and back does nothing.
        showWaiting(true);
        return;
    }
    showWaiting(false);

    const int selected = AppShellController::instance().selectedTab();
    // The index depends on which entries the user gets: with only offers and settings, settings is
    // at index 1 whatever its tab number.
    int navIndex = AppShellNavDestinations::navIndexForShellTab(entries_, selected);
    if (navIndex < 0) {
        // The selected tab has no entry for this user. The first entry is shown for now and the
        // selection is put right later, because this may be running inside selectedTabChanged and
        // a change made here would re-enter rebuild(). The flag keeps several rebuilds from
        // queuing more than one correction.
        navIndex = 0;
        if (!correctionScheduled_) {
            correctionScheduled_ = true;
            QTimer::singleShot(0, this, [this] {
                correctionScheduled_ = false;
                // User and tab are read again because either may have changed since the call was
                // queued; a tab that is accessible by then is left alone.
                const std::optional<auth::AppUser> current = auth::CurrentUser::get();
                const int tab = AppShellController::instance().selectedTab();
                if (!AppShellTabPolicy::canAccessShellTab(tab, current))
                    activateShellTab(AppShellTabPolicy::defaultShellTab(current));
            });
        }
    }

    const AppShellTabPager::Axis axis = axisForWindow();
    const QList<AppShellTabPager::Page> pages = pagesFor(entries_);
    if (!shell_) {
        pager_ = new AppShellTabPager(navIndex, axis, pages);
        shell_ = new DashboardShell(entries_, navIndex,
                                    [this](int index) { onDestinationSelected(index); }, pager_,
                                    this);
        layout()->addWidget(shell_);
        shell_->show();
    } else if (pager_->axis() != axis) {
        // A new slide axis starts a fresh pager on the selected tab.
        pager_ = new AppShellTabPager(navIndex, axis, pages);
        shell_->setContent(pager_);
    } else {
        // On the same axis the pager object stays and only takes the new index and pages.
        pager_->configure(navIndex, pages);
    }
    shell_->update(entries_, navIndex);
}

void AppShellPage::retranslate()
{
    if (shell_)
        shell_->retranslate();
    if (!pager_)
        return;
    // Only mounted pages need this. A gate around a real page yields a null placeholder here, the
    // second cast stays null, and the page is skipped.
    for (int i : pager_->mountedIndices()) {
        QWidget *page = pager_->pageAt(i);
        if (auto *gate = qobject_cast<ConfiguratorAccessGate *>(page))
            page = gate->findChild<ShellTabPlaceholderPage *>();
        if (auto *placeholder = qobject_cast<ShellTabPlaceholderPage *>(page))
            placeholder->retranslate();
    }
}

void AppShellPage::onDestinationSelected(int navIndex)
{
    // Leaving a tab closes the keyboard of whatever field had it.
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    if (navIndex >= 0 && navIndex < entries_.size())
        activateShellTab(entries_.at(navIndex).tab);
}

void AppShellPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A widget gets a show event each time it is shown again; the flag limits the start-up work to
    // the first.
    if (firstFrameDone_)
        return;
    firstFrameDone_ = true;
    // The timer lets the show event finish first. The hook's work runs before the default tab is
    // chosen, and the user is read after it, so a sign-in made by that work counts. With the page
    // as context, the call is dropped if the page is destroyed first.
    QTimer::singleShot(0, this, [] {
        if (afterFirstFrame())
            afterFirstFrame()();
        activateShellTab(
            AppShellTabPolicy::defaultShellTab(auth::CurrentUser::get()));
    });
}

void AppShellPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QSize current = window() ? window()->size() : size();
    // The old size is copied before lastSize_ is overwritten; the first resize has none and passes
    // nullopt.
    const std::optional<QSizeF> previous =
        lastSize_ ? std::optional<QSizeF>(QSizeF(*lastSize_)) : std::nullopt;
    lastSize_ = current;
    if (AppShellLayout::shouldRestoreChromeAfterWindowSizeChange(QSizeF(current), previous)) {
        QTimer::singleShot(0, this, [] { AppShellController::instance().showChrome(false); });
    }
    // A rebuild follows only when the new size switches the slide axis, not on every step of a
    // resize.
    if (pager_ && pager_->axis() != axisForWindow())
        rebuild();
}

bool AppShellPage::event(QEvent *event)
{
    if (event->type() == ScrollNotificationEvent::eventType()) {
        // The cast relies on the type check above. Where the chrome does not follow scrolling,
        // each notification shows it, so chrome hidden at another window size does not stay
        // hidden.
        const auto *e = static_cast<ScrollNotificationEvent *>(event);
        const QSizeF window = this->window() ? QSizeF(this->window()->size()) : QSizeF(size());
        if (AppChromeVisibility::follows(window))
            AppShellController::instance().handleChromeScrollNotification(
                e->notification(), app_shell_constants::kChromeTopThreshold);
        else
            AppShellController::instance().showChrome(true);
    }
    return QWidget::event(event);
}

} // namespace features::shell
