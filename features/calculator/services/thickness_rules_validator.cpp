/*
 * Checks the sheet thicknesses of both steel profiles and stops at the first problem, which it
 * returns as a translation key. The work goes downwards: rules to profile, profile to each
 * thickness, and a thickness either to its ladder of volume thresholds or to its one fixed value.
 * Nothing is changed or remembered between calls.
 */
#include "features/calculator/services/thickness_rules_validator.h"
#include "features/features_namespace.h"

#include <algorithm>

namespace features::calculator {

namespace {

const QString kPositiveRequired = QStringLiteral("thickness_rules_positive_required");
const QString kLayerTableInvalid = QStringLiteral("thickness_rules_layer_table_invalid");
const QString kThresholdUnique = QStringLiteral("thickness_rules_base_volume_threshold_unique");

constexpr double kMinThresholdGapM3 = 0.001;

std::optional<QString> validateLadder(const QList<BaseVolumeThresholdRule> &rungs)
{
    // Written as `!(x > 0)` so that NaN is refused along with zero and negative numbers. It also
    // has to run before the sort below, whose ordering NaN would break.
    for (const BaseVolumeThresholdRule &rung : rungs) {
        if (!(rung.thresholdM3() > 0) || !(rung.belowOrEqualMm() > 0) || !(rung.aboveMm() > 0))
            return kPositiveRequired;
    }
    QList<double> thresholds;
    for (const BaseVolumeThresholdRule &rung : rungs)
        thresholds.append(rung.thresholdM3());
    // The rungs may come in any order; once sorted, comparing neighbours is enough. Thresholds 40,
    // 10, 40 become 10, 40, 40 and fail on the last pair. A single rung has no pair and passes.
    std::sort(thresholds.begin(), thresholds.end());
    for (qsizetype i = 1; i < thresholds.size(); ++i) {
        // On the computed difference: 40.001 - 40 lies just under 0.001 and fails.
        if (thresholds.at(i) - thresholds.at(i - 1) < kMinThresholdGapM3)
            return kThresholdUnique;
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> ThicknessRulesValidator::validateThickness(const VolumeAwareThickness &thickness)
{
    if (thickness.isLadder())
        return validateLadder(thickness.volumeRules());
    // A missing fixed value counts as 0 and is refused.
    if (!(thickness.fixedMm().value_or(0.0) > 0))
        return kPositiveRequired;
    return std::nullopt;
}

std::optional<QString> ThicknessRulesValidator::validateProfile(const MaterialThicknessProfile &profile)
{
    if (!(profile.roofOfficialMm() > 0))
        return kPositiveRequired;
    for (const VolumeAwareThickness *single :
         {&profile.roofNormalMm(), &profile.baseForLowK(), &profile.baseForK3Mm(),
          &profile.baseForK4Mm(), &profile.tensionThicknessMm(), &profile.postThicknessMm()}) {
        if (auto problem = validateThickness(*single))
            return problem;
    }
    // Row k must exist and hold exactly k layers, so a row 3 with two layers makes the table
    // invalid. The test for end() comes first because the iterator may not be dereferenced there.
    // Rows outside 1 to 4 are not looked at.
    for (int k = 1; k <= 4; ++k) {
        const auto official = profile.officialLayerMmByK().find(k);
        if (official == profile.officialLayerMmByK().end() || official->second.size() != k)
            return kLayerTableInvalid;
        for (double mm : official->second) {
            if (!(mm > 0))
                return kPositiveRequired;
        }
        const auto normal = profile.normalLayerMmByK().find(k);
        if (normal == profile.normalLayerMmByK().end() || normal->second.size() != k)
            return kLayerTableInvalid;
        // Normal layers may be ladders, so each goes through the full thickness check; the
        // official ones above are plain numbers.
        for (const VolumeAwareThickness &layer : normal->second) {
            if (auto problem = validateThickness(layer))
                return problem;
        }
    }
    return std::nullopt;
}

std::optional<QString> ThicknessRulesValidator::validate(const ThicknessRules &rules)
{
    if (auto problem = validateProfile(rules.chrome()))
        return problem;
    return validateProfile(rules.galvanized());
}

} // namespace features::calculator
