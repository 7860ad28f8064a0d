#pragma once

#include "features/calculator/widgets/tc_dashboard_panel.h"
#include "features/features_namespace.h"

namespace features::calculator {

class Tank3DVisualizer;

// The configurator's "isometric view" section: the drawing of the configured tank, 480 px high in
// the wide workspace and 260 px otherwise. It follows the tank's size as the counters change it.
class TankConfiguratorVisualizerPanel : public TcDashboardPanel {
    Q_OBJECT

public:
    explicit TankConfiguratorVisualizerPanel(bool wide, QWidget *parent = nullptr);

    Tank3DVisualizer *visualizer() const { return visualizer_; }

private:
    void followTank();

    Tank3DVisualizer *visualizer_;
};

} // namespace features::calculator
