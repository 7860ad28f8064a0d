#pragma once


#include <QWidget>

namespace features::calculator {

class TankConfiguratorVisualizerPanel : public QWidget {
    Q_OBJECT

public:
    explicit TankConfiguratorVisualizerPanel(bool wide, QWidget *parent = nullptr);
};

} // namespace features::calculator
