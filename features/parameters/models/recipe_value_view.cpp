/*
 * Turns the steps of a volume ladder into the lines of a recipe cell, pairing a translated volume
 * range with the thickness that applies in it.
 */
#include "features/parameters/models/recipe_value_view.h"

#include "core/localization/label_translation.h"
#include "core/utils/locale_number_helper.h"
#include "features/parameters/utils/thickness_rules_format.h"

#include <algorithm>

namespace features::parameters {

QList<RecipeBandLine> RecipeValueView::volumeBandLines(const QList<BaseVolumeThresholdRule> &steps,
                                                       const QString &languageCode)
{
    if (steps.isEmpty())
        return {};
    // Sorted as a copy because each range starts at the previous threshold. The stable sort leaves
    // steps with equal thresholds in their stored order.
    QList<BaseVolumeThresholdRule> sorted = steps;
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) {
        return a.thresholdM3() < b.thresholdM3();
    });
    const auto number = [&](double value) { return LocaleNumberHelper::format(languageCode, value); };
    QList<RecipeBandLine> lines;
    // Steps 40: 1 / 1.2 and 80: 1.2 / 1.5 give 1 mm up to 40 and 1.2 mm between 40 and 80 here,
    // then 1.5 mm above 80 from the line added after the loop.
    for (qsizetype i = 0; i < sorted.size(); ++i) {
        QString range;
        if (i == 0) {
            range = LabelTranslation::translate(QStringLiteral("thickness_rules_volume_band_upto"), languageCode)
                        .replace(QStringLiteral("{v}"), number(sorted.at(0).thresholdM3()));
        } else {
            range = LabelTranslation::translate(QStringLiteral("thickness_rules_volume_band_between"), languageCode)
                        .replace(QStringLiteral("{v1}"), number(sorted.at(i - 1).thresholdM3()))
                        .replace(QStringLiteral("{v2}"), number(sorted.at(i).thresholdM3()));
        }
        lines.append({range, number(sorted.at(i).belowOrEqualMm()) + QStringLiteral(" mm")});
    }
    // The last step's above thickness is the only one that no following step repeats, so it needs
    // a line of its own.
    lines.append({LabelTranslation::translate(QStringLiteral("thickness_rules_volume_band_above"), languageCode)
                      .replace(QStringLiteral("{v}"), number(sorted.last().thresholdM3())),
                  ThicknessRulesFormat::mmLabel(sorted.last().aboveMm(), languageCode)});
    return lines;
}

} // namespace features::parameters
