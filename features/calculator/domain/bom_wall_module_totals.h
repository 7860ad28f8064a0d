#pragma once
#include "features/features_namespace.h"


namespace features::calculator {

// The wall modules of a tank: full-height modules, half modules (the half-width columns and the
// panels of a half top layer) and their sum. Doubles, as the bill of materials multiplies them
// with prices and strip lengths.
struct BomWallModuleTotals {
    double fullModules = 0.0;
    double halfModules = 0.0;
    double wallModuleCount = 0.0;

    friend bool operator==(const BomWallModuleTotals &, const BomWallModuleTotals &) = default;
};

} // namespace features::calculator
