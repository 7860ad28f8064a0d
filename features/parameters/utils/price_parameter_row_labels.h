#pragma once

#include "core/models/bom_price_parameter.h"
#include "features/features_namespace.h"

#include <QString>

namespace features::parameters {

// The name and the unit a price row shows, in the current language.
class PriceParameterRowLabels {
public:
    // The translated unit of the key ("unit_" and the Turkish unit word in ASCII), the Turkish
    // word itself when it has no translation, or "" for a key without a unit.
    static QString unitLabel(const QString &key);
    // The translation of "bom_item_<key>", or the stored name when there is none.
    static QString displayName(const BomPriceParameter &parameter);
};

} // namespace features::parameters
