/*
 * Writes a payment type's percentage with its sign in front of the whole text.
 */
#include "features/calculator/utils/payment_type_adjustment_label.h"
#include "features/features_namespace.h"

#include "core/utils/locale_number_helper.h"

#include <cmath>

namespace features::calculator {

QString PaymentTypeAdjustmentLabel::format(const PaymentTypeConfig &paymentType,
                                           const QString &languageCode)
{
    const double adjustment = paymentType.adjustmentPercent();
    // The number is formatted without its sign, because the percent sign may come first: -5 in
    // Turkish must read "-%5", with the minus outside.
    const QString number = LocaleNumberHelper::format(languageCode, std::fabs(adjustment));
    const QString percentage = LocaleNumberHelper::formatPercentage(number, languageCode);
    if (adjustment > 0)
        return QLatin1Char('+') + percentage;
    if (adjustment < 0)
        return QLatin1Char('-') + percentage;
    return percentage;
}

} // namespace features::calculator
