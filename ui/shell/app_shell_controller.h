#pragma once

#include "ui/shell/app_shell_chrome_scroll_action.h"
#include "ui/shell/scroll_notification.h"
#include "ui/ui_namespace.h"

#include <QObject>

#include <functional>

namespace ui {

// The selected shell tab and the visibility of the auto-hiding bars ("chrome"), for the whole
// process. Tabs: 0 offers, 1 orders, 2 configurator, 3 reporting, 4 settings.
class AppShellController : public QObject {
    Q_OBJECT

public:
    static constexpr int kOffersTab = 0;
    static constexpr int kOrdersTab = 1;
    static constexpr int kConfiguratorTab = 2;
    static constexpr int kReportingTab = 3;
    static constexpr int kSettingsTab = 4;

    static AppShellController &instance();
    // Back to the state of a fresh process (tests).
    static void resetForTesting();

    int selectedTab() const { return selectedTab_; }
    bool chromeVisible() const { return chromeVisible_; }
    bool animate() const { return animate_; }

    void selectTab(int tab);
    void showChrome(bool animate = true);
    void hideChrome();
    void openOffersTab();
    void openOrdersTab();
    void openSettingsTab();
    void resetToDefaultTab();

    // Decides from a scroll notification whether the chrome shows or hides, and applies it.
    // Always false: the notification keeps travelling to outer listeners.
    bool handleChromeScrollNotification(const ScrollNotification &notification,
                                        double topThreshold);
    static AppShellChromeScrollAction decideChromeScrollAction(
        const ScrollNotification &notification, double topThreshold);

    // The live lists of the offers and orders tabs start through these; the features that own
    // those lists install them.
    void setOffersWatchStarter(std::function<void()> starter) { offersWatch_ = std::move(starter); }
    void setOrdersWatchStarter(std::function<void()> starter) { ordersWatch_ = std::move(starter); }
    const std::function<void()> &offersWatchStarter() const { return offersWatch_; }
    const std::function<void()> &ordersWatchStarter() const { return ordersWatch_; }

Q_SIGNALS:
    void selectedTabChanged(int tab);
    void chromeVisibleChanged(bool visible);

private:
    AppShellController() = default;

    int selectedTab_ = kOrdersTab;
    bool chromeVisible_ = true;
    bool animate_ = true;
    std::function<void()> offersWatch_;
    std::function<void()> ordersWatch_;
};

} // namespace ui
