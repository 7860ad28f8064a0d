/*
 * Looks up a thickness by volume in a ladder of thresholds, or returns the fixed value when there
 * is no ladder. The lookup needs ascending rungs, so the public overload orders them first.
 */
#include "features/calculator/domain/volume_threshold_rules_resolver.h"
#include "features/features_namespace.h"

#include <algorithm>

namespace features::calculator {

namespace {

bool byThreshold(const BaseVolumeThresholdRule &left, const BaseVolumeThresholdRule &right)
{
    return left.thresholdM3() < right.thresholdM3();
}

// Needs at least one rung. With thresholds 10 and 20, a volume of 10 takes the first rung's
// belowOrEqualMm, 10.5 and 20 its aboveMm, and 20.5 the second rung's aboveMm.
double resolveSorted(const QList<BaseVolumeThresholdRule> &rungs, double volumeM3)
{
    if (volumeM3 <= rungs.first().thresholdM3())
        return rungs.first().belowOrEqualMm();
    for (qsizetype i = 0; i + 1 < rungs.size(); ++i) {
        if (volumeM3 <= rungs.at(i + 1).thresholdM3())
            return rungs.at(i).aboveMm();
    }
    return rungs.last().aboveMm();
}

} // namespace

double VolumeThresholdRulesResolver::resolve(const QList<BaseVolumeThresholdRule> &rungs,
                                             double volumeM3)
{
    if (rungs.isEmpty())
        return 0.0;
    // Stored ladders are nearly always in order already; only an unordered one is copied.
    if (std::is_sorted(rungs.begin(), rungs.end(), byThreshold))
        return resolveSorted(rungs, volumeM3);
    QList<BaseVolumeThresholdRule> sorted = rungs;
    // Stable, so rungs with equal thresholds keep their given order, and above that threshold the
    // last of them supplies the value.
    std::stable_sort(sorted.begin(), sorted.end(), byThreshold);
    return resolveSorted(sorted, volumeM3);
}

double VolumeThresholdRulesResolver::resolve(const VolumeAwareThickness &thickness, double volumeM3)
{
    if (thickness.isLadder())
        return resolve(thickness.volumeRules(), volumeM3);
    return thickness.fixedMm().value_or(0.0);
}

} // namespace features::calculator
