#pragma once

#include "ui/theme/app_list_badge_colors.h"
#include "ui/ui_namespace.h"

#include <QColor>

namespace ui {

// The hues of the role badges on the users list, one per role or permission.
enum class AppUserBadgeHue { violet, blue, indigo, darkTeal, teal, amber, purple, brown, green };

// The colours of the users list's badges: a role's ink on a pale tint of the same hue, and the
// inactive badge in the error colour.
class AppUserBadgeColors {
public:
    static QColor ink(AppUserBadgeHue hue);
    // The ink at 15 % opacity.
    static QColor tint(AppUserBadgeHue hue);
    static AppTintedBadgeColors inactive(bool dark);
    static QColor inactiveBorder(bool dark);
};

} // namespace ui
