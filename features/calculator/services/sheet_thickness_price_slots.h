#pragma once

#include "core/models/bom_unit_price_parameters.h"
#include "core/models/thickness_rules.h"
#include "features/features_namespace.h"

namespace features::calculator {

// Keeps the steel unit prices in step with the thickness rules: every thickness a material's
// profile can give must have a price slot, or the bill of materials would price that sheet at
// some other thickness's price without anyone noticing.
class SheetThicknessPriceSlots {
public:
    // Both steel prices with a slot for every thickness of their material's profile. A new slot
    // takes the price and the currency of the nearest existing slot (the earlier one on a tie).
    // When nothing is missing, the same unit prices come back.
    static BomUnitPriceParameters ensureSlotsForRules(const BomUnitPriceParameters &unitPrices,
                                                      const ThicknessRules &rules);
};

} // namespace features::calculator
