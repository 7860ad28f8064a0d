#include "features/calculator/services/calculator_settings.h"

// The settings store is not part of the build yet: the calculator works with its built-in
// values until it is.
CalculatorModuleSizes CalculatorSettings::moduleSizes()
{
    return {};
}

double CalculatorSettings::eurRate()
{
    return ConfiguratorSettingsValues().eurRate;
}

ConfiguratorSettingsValues CalculatorSettings::configuratorValues()
{
    return {};
}
