/*
 * Lays a switch at the end of a row inside a settings card and hands the callback to it; the card
 * keeps no copy of the value.
 */
#include "features/features_namespace.h"
#include "features/settings/widgets/settings_manager_mode_card.h"

#include "common/selection/app_switch.h"
#include "features/settings/widgets/settings_card.h"

#include <QHBoxLayout>

namespace features::settings {

SettingsManagerModeCard::SettingsManagerModeCard(bool isManager, std::function<void(bool)> onChanged, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("settingsManagerModeCard"));
    switch_ = new AppSwitch(isManager, std::move(onChanged));
    auto *row = new QWidget;
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    // The stretch takes the spare width and so pushes the switch to the trailing edge.
    rowLayout->addStretch(1);
    rowLayout->addWidget(switch_);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SettingsCard(QStringLiteral("manager_mode_label"), {row}));
}

} // namespace features::settings
