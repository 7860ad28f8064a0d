#include "features/calculator/widgets/tank_configurator_visualizer_panel.h"

#include "features/calculator/controllers/tank_configurator_controller.h"
#include "features/calculator/widgets/tank3d_visualizer.h"

#include <QVBoxLayout>

namespace features::calculator {

namespace {

constexpr int kWideHeight = 480;
constexpr int kNarrowHeight = 260;

QWidget *makeDrawingBox(bool wide)
{
    auto *box = new QWidget;
    box->setFixedHeight(wide ? kWideHeight : kNarrowHeight);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    const TankParametersModel tank = tankConfigController().tankParams();
    layout->addWidget(new Tank3DVisualizer(tank.b(), tank.a(), tank.h(), box));
    return box;
}

} // namespace

TankConfiguratorVisualizerPanel::TankConfiguratorVisualizerPanel(bool wide, QWidget *parent)
    : TcDashboardPanel(QStringLiteral("isometric_view_label"), makeDrawingBox(wide), nullptr,
                       QMargins(0, 0, 0, 8), parent)
    , visualizer_(content()->findChild<Tank3DVisualizer *>())
{
    visualizer_->setCard(card());
    followTank();
}

void TankConfiguratorVisualizerPanel::followTank()
{
    // Once per change, with every value in place: a press writes the whole count and then the
    // half flag, and the drawing's new frame starts as soon as it is told (see `setExtents`), so
    // it must not be told the tank in between.
    TankConfiguratorController &controller = tankConfigController();
    connect(&controller, &TankConfiguratorController::displayChanged, this, [this, &controller] {
        const TankParametersModel tank = controller.tankParams();
        visualizer_->setExtents(tank.b(), tank.a(), tank.h());
    });
}

} // namespace features::calculator
