#include "features/calculator/widgets/tank_configurator_actions_panel.h"

namespace features::calculator {

TankConfiguratorActionsPanel::TankConfiguratorActionsPanel(std::optional<RevisionRequestContext> revision,
                                                           QWidget *parent)
    : QWidget(parent)
{
    Q_UNUSED(revision);
}

} // namespace features::calculator
