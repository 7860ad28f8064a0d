#include "features/calculator/services/calculator_settings.h"
#include "features/features_namespace.h"

#include "core/stores/app_settings.h"

namespace features::calculator {

CalculatorModuleSizes CalculatorSettings::moduleSizes()
{
    const AppSettings &settings = AppSettings::instance();
    return {settings.fullModuleWidth(), settings.fullModuleLength(), settings.halfModuleWidth()};
}

double CalculatorSettings::eurRate()
{
    return AppSettings::instance().eurRate();
}

ConfiguratorSettingsValues CalculatorSettings::configuratorValues()
{
    const AppSettings &settings = AppSettings::instance();
    ConfiguratorSettingsValues values;
    values.moduleSizes = moduleSizes();
    values.usdRate = settings.usdRate();
    values.eurRate = settings.eurRate();
    values.kdvRate = settings.kdvRate();
    values.isManager = settings.isManager();
    values.displayCurrency = settings.displayCurrency();
    values.languageCode = settings.locale();
    values.priceParams = settings.priceParams();
    values.thicknessRules = settings.thicknessRules();
    values.volumePricingTiers = settings.volumePricingTiers();
    return values;
}

} // namespace features::calculator
