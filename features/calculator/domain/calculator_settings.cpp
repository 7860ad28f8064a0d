/*
 * Answers the calculator's settings questions from the calling thread's innermost live Scope, or
 * from the current firm settings source when none is live.
 */
#include "features/calculator/domain/calculator_settings.h"
#include "features/features_namespace.h"

#include "core/models/firm_settings_source.h"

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
    // Scopes must end on their own thread in reverse order of creation; ending an outer one first
    // would later restore a pointer to a destroyed Scope.
    activeScope = outer_;
}

CalculatorModuleSizes CalculatorSettings::moduleSizes()
{
    if (activeScope)
        return activeScope->moduleSizes_;
    const FirmSettingsSource &settings = FirmSettingsSource::current();
    return {settings.fullModuleWidth(), settings.fullModuleLength(), settings.halfModuleWidth()};
}

double CalculatorSettings::eurRate()
{
    if (activeScope)
        return activeScope->eurRate_;
    return FirmSettingsSource::current().eurRate();
}

} // namespace features::calculator
