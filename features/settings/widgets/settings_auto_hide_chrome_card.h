#pragma once

#include "features/features_namespace.h"

#include <QWidget>

#include <functional>

namespace common { class AppSwitchRow; }

namespace features::settings {

// Whether the shell's bars hide themselves while the user scrolls.
class SettingsAutoHideChromeCard : public QWidget {
    Q_OBJECT

public:
    SettingsAutoHideChromeCard(bool value, std::function<void(bool)> onChanged, QWidget *parent = nullptr);

    common::AppSwitchRow *row() const { return row_; }

private:
    common::AppSwitchRow *row_;
};

} // namespace features::settings
