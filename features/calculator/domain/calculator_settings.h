#pragma once

#include "core/models/bom_unit_price_parameters.h"
#include "core/models/thickness_rules.h"
#include "core/models/volume_pricing_tier.h"
#include "features/features_namespace.h"

#include <QList>
#include <QString>

namespace features::calculator {

// Module sizes in millimetres.
struct CalculatorModuleSizes {
    double fullModuleWidth = 1080.0;
    double fullModuleLength = 1080.0;
    double halfModuleWidth = 540.0;

    friend bool operator==(const CalculatorModuleSizes &, const CalculatorModuleSizes &) = default;
};

// Everything of the settings store that the configurator's figures depend on.
struct ConfiguratorSettingsValues {
    CalculatorModuleSizes moduleSizes;
    // Lira per dollar and per euro, as stored.
    double usdRate = 46.0;
    double eurRate = 53.0;
    double kdvRate = 20.0;
    bool isManager = false;
    QString displayCurrency = QStringLiteral("TL");
    QString languageCode = QStringLiteral("en");
    BomUnitPriceParameters priceParams;
    ThicknessRules thicknessRules = ThicknessRules::defaults();
    QList<VolumePricingTier> volumePricingTiers;

    friend bool operator==(const ConfiguratorSettingsValues &,
                           const ConfiguratorSettingsValues &) = default;
};

// The calculator's window on the settings store. Values are read anew at every call, so a
// change of the module sizes or the rates shows in the next computation; read inside a property
// binding, they make the binding follow the settings.
class CalculatorSettings {
public:
    static CalculatorModuleSizes moduleSizes();
    static double eurRate();

    // While one lives, this thread's module sizes and euro rate are the given ones instead of the
    // settings store's: the back end prices a firm's tank with that firm's figures, never with
    // whatever the process's own store holds. Scopes nest; the innermost wins.
    class Scope {
    public:
        Scope(CalculatorModuleSizes moduleSizes, double eurRate);
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        CalculatorModuleSizes moduleSizes_;
        double eurRate_;
        const Scope *outer_;
        friend class CalculatorSettings;
    };
};

} // namespace features::calculator
