#pragma once

#include "features/features_namespace.h"

#include <QObject>

#include <functional>

namespace features::calculator {

// Runs `refresh` now and after every change of a value the configurator's figures are drawn
// from: the tank, its dimensions and volume, validity, the display currency, its rates and
// prices, the VAT rate, the manager flag and the language, for as long as `context` lives.
void followConfiguratorDisplay(QObject *context, std::function<void()> refresh);

// The language the figures are written in.
QString configuratorLanguageCode();

} // namespace features::calculator
