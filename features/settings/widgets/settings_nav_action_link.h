#pragma once

#include "features/features_namespace.h"
#include "ui/theme/app_icon_data.h"

#include <QWidget>

#include <functional>

namespace common { class AppShortcutLink; }

namespace features::settings {

// A destructive row of a settings links group (sign out, delete the account): icon and label
// in the theme's destructive red. While busy a spinner stands at the end and the row takes no
// presses; without a press action it takes none either.
class SettingsNavActionLink : public QWidget {
    Q_OBJECT

public:
    SettingsNavActionLink(const QString &labelKey, AppIconData icon, std::function<void()> onPressed,
                          bool busy = false, QWidget *parent = nullptr);

    void setBusy(bool busy);
    bool isBusy() const;
    bool acceptsPresses() const;
    common::AppShortcutLink *link() const { return link_; }

private:
    common::AppShortcutLink *link_;
};

} // namespace features::settings
