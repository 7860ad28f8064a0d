#pragma once

#include "features/features_namespace.h"

#include <QWidget>

#include <functional>

namespace common { class AppSwitch; }

namespace features::settings {

// Local-only mode has no accounts: this switch stands in for the manager right.
class SettingsManagerModeCard : public QWidget {
    Q_OBJECT

public:
    SettingsManagerModeCard(bool isManager, std::function<void(bool)> onChanged, QWidget *parent = nullptr);

    common::AppSwitch *switchControl() const { return switch_; }

private:
    common::AppSwitch *switch_;
};

} // namespace features::settings
