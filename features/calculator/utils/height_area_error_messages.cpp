/*
 * Lists the footprint rules a tank breaks, once the validator has confirmed that there is such an
 * error.
 */
#include "features/calculator/utils/height_area_error_messages.h"

#include "core/localization/label_translation.h"
#include "features/calculator/domain/tank_validator.h"

namespace features::calculator {

QStringList heightAreaErrorMessages(const TankParametersModel &tank)
{
    QStringList messages;
    if (!TankValidator().hasHeightAreaError(tank))
        return messages;
    const double h = tank.h();
    const double a = tank.a();
    const double b = tank.b();
    // The two tests are independent: h 4, a 0.5, b 3 breaks both rules, while a 1.5 breaks only
    // this one. A height of exactly 3 passes here.
    if (h > 3 && (a < 2 || b < 2))
        messages.append(LabelTranslation::translate(QStringLiteral("err_height_3_footprint")));
    if (h > 1 && (a < 1 || b < 1))
        messages.append(LabelTranslation::translate(QStringLiteral("err_height_1_footprint")));
    return messages;
}

} // namespace features::calculator
