/*
 * Holds the selected tab and the chrome visibility for the process, and emits a signal only when
 * the value changes. Scroll notifications are judged by decideChromeScrollAction, which touches no
 * state, and handleChromeScrollNotification applies the result through showChrome or hideChrome.
 * Both of these store the animation choice before they emit, because listeners read animate()
 * while the signal runs.
 */
#include "ui/shell/app_shell_controller.h"
#include "ui/ui_namespace.h"

#include <cmath>
#include <limits>
#include "core/startup/hook_audit.h"

namespace ui {

namespace {

// With a top threshold of 56, content must scroll at least 184 before it can hide the bars.
constexpr double kExtraLengthBeforeHiding = 128;
constexpr double kTopZone = 4;
constexpr double kEndZone = 48;
// Deltas from -3 to 3 count as no movement.
constexpr double kDeadBand = 3;

const core::HookAudit::Registration shellWatchStartersAudit("AppShellController", [](core::HookAudit::Sheet &sheet) {
    sheet.hook("offersWatchStarter", AppShellController::instance().offersWatchStarter());
    sheet.hook("ordersWatchStarter", AppShellController::instance().ordersWatchStarter());
});

} // namespace

AppShellController &AppShellController::instance()
{
    static AppShellController controller;
    return controller;
}

void AppShellController::resetForTesting()
{
    // The fields are written directly, so no signal tells existing listeners about the reset.
    AppShellController &c = instance();
    c.selectedTab_ = kOrdersTab;
    c.chromeVisible_ = true;
    c.animate_ = true;
    c.offersWatch_ = nullptr;
    c.ordersWatch_ = nullptr;
}

void AppShellController::selectTab(int tab)
{
    if (tab != selectedTab_) {
        selectedTab_ = tab;
        Q_EMIT selectedTabChanged(tab);
    }
    // Runs even when the tab was already selected, so choosing it again still brings the bars
    // back.
    showChrome(true);
}

void AppShellController::showChrome(bool animate)
{
    animate_ = animate;
    if (!chromeVisible_) {
        chromeVisible_ = true;
        Q_EMIT chromeVisibleChanged(true);
    }
}

void AppShellController::hideChrome()
{
    animate_ = true;
    if (chromeVisible_) {
        chromeVisible_ = false;
        Q_EMIT chromeVisibleChanged(false);
    }
}

void AppShellController::openOffersTab()
{
    // The starter runs after the switch on each call, even if the tab was already selected; one
    // that is not installed is skipped.
    selectTab(kOffersTab);
    if (offersWatch_)
        offersWatch_();
}

void AppShellController::openOrdersTab()
{
    selectTab(kOrdersTab);
    if (ordersWatch_)
        ordersWatch_();
}

void AppShellController::openSettingsTab()
{
    selectTab(kSettingsTab);
}

void AppShellController::resetToDefaultTab()
{
    selectTab(kOrdersTab);
}

AppShellChromeScrollAction AppShellController::decideChromeScrollAction(
    const ScrollNotification &n, double topThreshold)
{
    using A = AppShellChromeScrollAction;
    if (n.depth != 0 || !n.vertical)
        return A::none;
    const bool isUpdate = n.kind == ScrollNotification::Kind::update;
    // Only an update moves by a delta; NaN stands for "no delta" and fails every comparison
    // below, as the absent value must.
    const double delta = isUpdate && n.delta ? *n.delta : std::numeric_limits<double>::quiet_NaN();
    const bool hasDelta = !std::isnan(delta);
    const bool drag = isUpdate && n.fromDrag;
    const double offset = n.pixels;
    const double maxExtent = n.maxScrollExtent;

    // An unknown extent (NaN) counts as long content, and the overscroll and end-zone tests below
    // are then false.
    const bool longContent = std::isnan(maxExtent) || maxExtent >= kExtraLengthBeforeHiding + topThreshold;
    if (longContent) {
        if (offset <= kTopZone)
            return A::show;
        // Past the end, the movement back has a negative delta and would otherwise show the bars.
        if (offset > maxExtent)
            return A::none;
        // Near the end only a drag counts: with an extent of 1000, other scrolling at 952 or
        // beyond is ignored.
        if (!drag && offset >= maxExtent - kEndZone)
            return A::none;
        if (!hasDelta)
            return A::none;
        // With a threshold of 56, a delta of 10 hides the bars at offset 60 but does nothing at
        // offset 40.
        if (delta > kDeadBand)
            return offset >= topThreshold ? A::hide : A::none;
        if (delta < -kDeadBand)
            return A::show;
        return A::none;
    }
    // Short content cannot hide the bars; it can only show them, on a drag towards the top.
    return drag && hasDelta && delta < -kDeadBand ? A::show : A::none;
}

bool AppShellController::handleChromeScrollNotification(const ScrollNotification &notification,
                                                        double topThreshold)
{
    switch (decideChromeScrollAction(notification, topThreshold)) {
    case AppShellChromeScrollAction::show: showChrome(true); break;
    case AppShellChromeScrollAction::hide: hideChrome(); break;
    case AppShellChromeScrollAction::none: break;
    }
    return false;
}

} // namespace ui
