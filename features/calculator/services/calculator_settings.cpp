#include "features/calculator/services/calculator_settings.h"

CalculatorSettingsValues CalculatorSettings::current()
{
    return {};
}
