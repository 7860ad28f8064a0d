/*
 * Converts the steps of a volume ladder between numbers and the texts a user edits, and keeps the
 * thickness that neighbouring steps share identical on both sides.
 */
#include "features/parameters/models/base_volume_rule_texts.h"

#include "core/utils/locale_number_helper.h"

namespace features::parameters {

namespace {

double parsedOrZero(const QString &text, const QString &languageCode)
{
    return LocaleNumberHelper::tryParse(text.trimmed(), languageCode).value_or(0);
}

} // namespace

BaseVolumeRuleTexts BaseVolumeRuleTexts::fromRule(const BaseVolumeThresholdRule &rule, const QString &languageCode)
{
    return {LocaleNumberHelper::format(languageCode, rule.thresholdM3()),
            LocaleNumberHelper::format(languageCode, rule.belowOrEqualMm()),
            LocaleNumberHelper::format(languageCode, rule.aboveMm())};
}

QList<BaseVolumeThresholdRule> BaseVolumeRuleTexts::toRules(const QList<BaseVolumeRuleTexts> &steps,
                                                             const QString &languageCode)
{
    QList<BaseVolumeThresholdRule> rules;
    rules.reserve(steps.size());
    for (const BaseVolumeRuleTexts &step : steps) {
        // Only the first step's own below-or-equal text is read. With steps 40: 1 / 1.2 and 80: 9
        // / 1.5, the second rule becomes 80: 1.2 / 1.5 and the 9 is dropped.
        const double below = rules.isEmpty() ? parsedOrZero(step.belowOrEqual, languageCode) : rules.last().aboveMm();
        rules.append(BaseVolumeThresholdRule(parsedOrZero(step.threshold, languageCode), below,
                                             parsedOrZero(step.above, languageCode)));
    }
    return rules;
}

void BaseVolumeRuleTexts::syncLinks(QList<BaseVolumeRuleTexts> &steps)
{
    // One pass is enough, because each step copies its neighbour's above text, which this loop
    // never changes.
    for (qsizetype i = 1; i < steps.size(); ++i) {
        if (steps[i].belowOrEqual != steps[i - 1].above)
            steps[i].belowOrEqual = steps[i - 1].above;
    }
}

} // namespace features::parameters
