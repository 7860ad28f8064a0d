/*
 * Formats a weight in kilograms by rounding up in tens, so 1231 becomes 1240.
 */
#include "features/calculator/utils/total_sheet_weight_display.h"
#include "features/features_namespace.h"

#include "core/utils/locale_number_helper.h"

#include <cmath>

namespace features::calculator {

QString TotalSheetWeightDisplay::format(const QString &languageCode, double weightKg)
{
    // The negated test sends NaN to 0 too, along with negative weights.
    if (!(weightKg > 0))
        return LocaleNumberHelper::format(languageCode, 0.0, 0);
    return LocaleNumberHelper::format(languageCode, std::ceil(weightKg / 10) * 10, 0);
}

} // namespace features::calculator
