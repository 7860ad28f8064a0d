#pragma once

#include "features/features_namespace.h"

#include <QWidget>

#include <functional>

namespace features::calculator {

// Where the tank is shaped: length, width and height in whole modules with a half-module
// switch each, under a badge with the volume, then the material and the project status. Every
// control writes straight into the configurator controller and follows it.
class TankConfiguratorControlsCard : public QWidget {
    Q_OBJECT

public:
    explicit TankConfiguratorControlsCard(bool showTemplatesButton, QWidget *parent = nullptr);

    // The templates feature installs the button that opens its chooser; without one the card
    // leaves the place empty.
    using TemplatesButtonFactory = std::function<QWidget *()>;
    static void setTemplatesButtonFactory(TemplatesButtonFactory factory);
};

} // namespace features::calculator
