#pragma once

#include "features/features_namespace.h"
#include "ui/theme/app_icon_data.h"

#include <QString>

#include <functional>

class QWidget;

namespace features::settings {

// One row of a settings links group: its label, the page it opens and its icon. The page is
// built only when the row is pressed; the badge (the announcements' unread count, for one) is
// built with the row.
struct SettingsNavLinkEntry {
    using PageFactory = std::function<QWidget *()>;
    using BadgeFactory = std::function<QWidget *()>;

    QString labelKey;
    PageFactory destination;
    AppIconData icon;
    BadgeFactory badge = nullptr;
};

} // namespace features::settings
