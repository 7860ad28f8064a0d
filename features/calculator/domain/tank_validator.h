#pragma once

#include "features/calculator/domain/tank_parameters_model.h"
#include "features/features_namespace.h"

#include <QStringList>

namespace features::calculator {

// The geometric limits of a tank. Holds no state; the texts come from the translation table of
// the moment, so a change of language shows in the next validation.
class TankValidator {
public:
    // The translated message of every rule the tank breaks, in rule order; empty when valid.
    QStringList validate(const TankParametersModel &tank) const;
    // The same in the given language.
    QStringList validate(const TankParametersModel &tank, const QString &languageCode) const;

    // Whether the footprint is too small for the height. The configurator prices such a tank at
    // 0 and offers no price action for it.
    bool hasHeightAreaError(const TankParametersModel &tank) const;
};

} // namespace features::calculator
