#pragma once

#include "features/features_namespace.h"
#include "ui/theme/app_icon_data.h"

#include <QString>

namespace features::shell {

// One destination of the shell's navigation: its plain glyph, its filled glyph (selected) and
// the translation key of its label.
struct DashboardNavDestination {
    AppIconData icon;
    AppIconData selectedIcon;
    QString labelKey;

    bool operator==(const DashboardNavDestination &) const = default;
};

} // namespace features::shell
