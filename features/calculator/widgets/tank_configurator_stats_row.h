#pragma once


#include <QWidget>

namespace features::calculator {

class TankConfiguratorStatsRow : public QWidget {
    Q_OBJECT

public:
    explicit TankConfiguratorStatsRow(bool showPricing, QWidget *parent = nullptr);
};

} // namespace features::calculator
