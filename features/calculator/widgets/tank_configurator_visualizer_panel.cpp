#include "features/calculator/widgets/tank_configurator_visualizer_panel.h"

#include "features/calculator/widgets/tc_dashboard_panel.h"

#include <QVBoxLayout>

namespace features::calculator {

TankConfiguratorVisualizerPanel::TankConfiguratorVisualizerPanel(bool wide, QWidget *parent)
    : QWidget(parent)
{
    auto *box = new QWidget;
    box->setFixedHeight(wide ? 480 : 260);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new TcDashboardPanel(QStringLiteral("isometric_view_label"), box, nullptr,
                                           QMargins(0, 0, 0, 8)));
}

} // namespace features::calculator
