#include "features/calculator/widgets/tank_configurator_stats_row.h"

namespace features::calculator {

TankConfiguratorStatsRow::TankConfiguratorStatsRow(bool showPricing, QWidget *parent)
    : QWidget(parent)
{
    Q_UNUSED(showPricing);
}

} // namespace features::calculator
