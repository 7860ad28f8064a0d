#pragma once

#include "ui/ui_namespace.h"

#include <QSizeF>

#include <optional>

namespace ui {

// Which navigation surface a window size gets (logical pixels). The sidebar test comes first: a
// window 1100 wide and 500 high gets the sidebar, not the rail.
class AppShellLayout {
public:
    static constexpr double kPhoneShortestSide = 600;
    static constexpr double kDesktopSidebarWidth = 1024;

    static bool isPhone(const QSizeF &size);
    static bool usesDesktopSidebar(const QSizeF &size);
    static bool usesPhoneLandscapeRail(const QSizeF &size);
    static bool usesSideNavigation(const QSizeF &size);
    static bool usesPhonePortraitBottomNav(const QSizeF &size);
    static bool usesVerticalTabTransitionOf(const QSizeF &screenSize);
    static bool shouldRestoreChromeAfterWindowSizeChange(const QSizeF &current,
                                                         const std::optional<QSizeF> &previous);
};

} // namespace ui
