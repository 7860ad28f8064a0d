#pragma once

#include "features/features_namespace.h"

#include <QString>

namespace features::calculator {

// One line of a bill of materials. Steel lines are priced by weight (`totalTl` = `weightKg` x
// `unitPriceTl`), every other line by quantity.
struct BomItem {
    QString name;
    double thicknessMm = 0.0;
    double quantity = 0.0;
    double weightKg = 0.0;
    double unitPriceTl = 0.0;
    double totalTl = 0.0;

    friend bool operator==(const BomItem &, const BomItem &) = default;
};

} // namespace features::calculator
