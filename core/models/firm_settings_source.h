#pragma once

#include "core/models/bom_unit_price_parameters.h"
#include "core/models/thickness_rules.h"

namespace core {

// The firm's settings that the rules shared by the screens and the back end read where their
// caller hands none in. On a computer that is the settings store the screens edit, which
// installs itself when it is made, so that such a rule follows what the firm set (and a property
// binding that runs it follows the store). Where no store is installed, as in the back end, the
// rules read the values a new store starts with; the back end's own pricing hands each firm's
// stored figures in instead (CalculatorSettings::Scope).
class FirmSettingsSource {
public:
    virtual ~FirmSettingsSource() = default;

    virtual double fullModuleWidth() const = 0;
    virtual double fullModuleLength() const = 0;
    virtual double halfModuleWidth() const = 0;
    virtual double kdvRate() const = 0;
    virtual double usdRate() const = 0;
    virtual double eurRate() const = 0;
    virtual BomUnitPriceParameters priceParams() const = 0;
    virtual ThicknessRules thicknessRules() const = 0;

    // The installed source, else the initial values.
    static const FirmSettingsSource &current();
    // Null puts the initial values back; the source must stay alive while it is installed.
    static void install(const FirmSettingsSource *source);
    // Takes `source` out if it is the one installed (a store being destroyed).
    static void uninstall(const FirmSettingsSource *source);
};

} // namespace core
