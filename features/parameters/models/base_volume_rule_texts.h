#pragma once

#include "core/models/base_volume_threshold_rule.h"
#include "features/features_namespace.h"

#include <QList>
#include <QString>

namespace features::parameters {

// The three texts of one ladder step as the user edits them: the volume threshold in m³, the
// thickness up to and including it, and the thickness above it.
struct BaseVolumeRuleTexts {
    QString threshold;
    QString belowOrEqual;
    QString above;

    // The rule's numbers in the language's notation, without fixed fraction digits.
    static BaseVolumeRuleTexts fromRule(const BaseVolumeThresholdRule &rule, const QString &languageCode);

    // Each step's texts parsed (0 for a text that is not a number), in list order; from the
    // second step on, the thickness up to the threshold is the previous step's thickness above
    // it, because neighbouring steps share the band between them.
    static QList<BaseVolumeThresholdRule> toRules(const QList<BaseVolumeRuleTexts> &steps, const QString &languageCode);

    // Makes every step's below-or-equal text the previous step's above text.
    static void syncLinks(QList<BaseVolumeRuleTexts> &steps);

    friend bool operator==(const BaseVolumeRuleTexts &, const BaseVolumeRuleTexts &) = default;
};

} // namespace features::parameters
