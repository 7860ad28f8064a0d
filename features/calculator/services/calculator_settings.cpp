/*
 * Serves the calculator's reads of the settings store. While a Scope is alive on the calling
 * thread, its module sizes and euro rate take the place of the stored ones. Scopes form a stack
 * linked through outer_, so they must end in the reverse order of their making, on the thread that
 * made them.
 */
#include "features/calculator/services/calculator_settings.h"
#include "features/features_namespace.h"

#include "core/stores/app_settings.h"

namespace features::calculator {

namespace {

thread_local const CalculatorSettings::Scope *activeScope = nullptr;

} // namespace

CalculatorSettings::Scope::Scope(CalculatorModuleSizes moduleSizes, double eurRate)
    : moduleSizes_(moduleSizes)
    , eurRate_(eurRate)
    , outer_(activeScope)
{
    activeScope = this;
}

CalculatorSettings::Scope::~Scope()
{
    // Going back to the enclosing scope, and not to null, lets a nested scope end without dropping
    // the outer one.
    activeScope = outer_;
}

CalculatorModuleSizes CalculatorSettings::moduleSizes()
{
    if (activeScope)
        return activeScope->moduleSizes_;
    const AppSettings &settings = AppSettings::instance();
    return {settings.fullModuleWidth(), settings.fullModuleLength(), settings.halfModuleWidth()};
}

double CalculatorSettings::eurRate()
{
    if (activeScope)
        return activeScope->eurRate_;
    return AppSettings::instance().eurRate();
}

ConfiguratorSettingsValues CalculatorSettings::configuratorValues()
{
    const AppSettings &settings = AppSettings::instance();
    ConfiguratorSettingsValues values;
    // Follows an active scope; the values below come straight from the store.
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
