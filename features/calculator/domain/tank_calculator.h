#pragma once

#include "features/calculator/domain/tank_parameters_model.h"
#include "features/features_namespace.h"

namespace features::calculator {

// Small rules about a tank that the bill of materials and the offer document share.
class TankCalculator {
public:
    // A tank higher than one module gets a climbing ladder.
    static bool requiresClimbingLadder(const TankParametersModel &tank) { return tank.h() > 1; }
};

} // namespace features::calculator
