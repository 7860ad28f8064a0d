#pragma once

#include "features/features_namespace.h"

#include <QString>

namespace features::calculator {

// A tank's total sheet weight as the accounting view and the workshop document show it: rounded
// up to the next 10 kg, no decimals, in the user's notation (1,240 or 1.240); 0 for no weight.
class TotalSheetWeightDisplay {
public:
    static QString format(const QString &languageCode, double weightKg);
};

} // namespace features::calculator
