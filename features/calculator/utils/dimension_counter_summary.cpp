/*
 * Writes a counter's size as a module count with its unit word, followed by the length in metres.
 */
#include "features/calculator/utils/dimension_counter_summary.h"

#include "core/localization/label_translation.h"
#include "core/utils/locale_number_helper.h"

namespace features::calculator {

QString DimensionCounterSummary::unitKey(const QString &languageCode, double count)
{
    if (languageCode == QLatin1String("en") && count != 1.0)
        return QStringLiteral("module_unit_plural");
    return QStringLiteral("module_unit");
}

QString DimensionCounterSummary::build(const QString &languageCode, int whole, bool half,
                                       double moduleMm, double halfModuleMm)
{
    const double count = whole + (half ? 0.5 : 0.0);
    // The half module has its own size and need not be half of the whole one: two modules of 1080
    // mm and a half of 540 mm give 2.16 + 0.54 = 2.70.
    const double metres = moduleMm / 1000.0 * whole + (half ? halfModuleMm / 1000.0 : 0.0);
    return LocaleNumberHelper::format(languageCode, count) + QLatin1Char(' ')
        + LabelTranslation::translate(unitKey(languageCode, count), languageCode) + QStringLiteral(" (")
        + LocaleNumberHelper::format(languageCode, metres, 2) + QStringLiteral(" m)");
}

} // namespace features::calculator
