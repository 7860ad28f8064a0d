/*
 * Sorts window sizes by two limits, one on the shortest side and one on the width. The results
 * depend only on the arguments, and side navigation and bottom navigation exclude each other.
 */
#include "ui/shell/app_shell_layout.h"
#include "ui/ui_namespace.h"

#include <algorithm>

namespace ui {

namespace {

double shortestSide(const QSizeF &s)
{
    return std::min(s.width(), s.height());
}

} // namespace

bool AppShellLayout::isPhone(const QSizeF &size)
{
    return shortestSide(size) < kPhoneShortestSide;
}

bool AppShellLayout::usesDesktopSidebar(const QSizeF &size)
{
    return size.width() >= kDesktopSidebarWidth;
}

bool AppShellLayout::usesPhoneLandscapeRail(const QSizeF &size)
{
    // Also true at 1100 by 500, so a caller choosing between the two must test the sidebar first.
    return shortestSide(size) < kPhoneShortestSide && size.width() > size.height();
}

bool AppShellLayout::usesSideNavigation(const QSizeF &size)
{
    return usesDesktopSidebar(size) || usesPhoneLandscapeRail(size);
}

bool AppShellLayout::usesPhonePortraitBottomNav(const QSizeF &size)
{
    // Not limited to phones or portrait: 800 by 700 gets the bottom navigation too.
    return !usesDesktopSidebar(size) && !usesPhoneLandscapeRail(size);
}

bool AppShellLayout::usesVerticalTabTransitionOf(const QSizeF &screenSize)
{
    return usesSideNavigation(screenSize);
}

bool AppShellLayout::shouldRestoreChromeAfterWindowSizeChange(
    const QSizeF &current, const std::optional<QSizeF> &previous)
{
    // Without a previous size there is nothing to compare, so the result is false.
    return previous && (previous->width() != current.width()
                        || previous->height() != current.height());
}

} // namespace ui
