/*
 * Works out all sheet thicknesses of a tank by choosing the material's profile and asking it for
 * each part at the given volume. resolve computes from the rules it is handed, while
 * resolveForDocument prefers a stored snapshot and falls back to resolve with the default rules.
 */
#include "features/calculator/domain/thickness_rules_resolver.h"
#include "features/features_namespace.h"

#include "features/calculator/domain/volume_threshold_rules_resolver.h"

namespace features::calculator {

// Returns a reference rather than a copy, so the result must not be used after `rules` is gone.
const MaterialThicknessProfile &ThicknessRulesResolver::profileFor(bool isStainless,
                                                                   const ThicknessRules &rules)
{
    return isStainless ? rules.chrome() : rules.galvanized();
}

ConfigurableThicknessStrategy ThicknessRulesResolver::strategy(bool isStainless,
                                                               const ThicknessRules &rules)
{
    return ConfigurableThicknessStrategy(profileFor(isStainless, rules));
}

ResolvedThicknessSnapshot ThicknessRulesResolver::resolve(int hFull, int hHalf, bool isOfficial,
                                                          bool isStainless,
                                                          const ThicknessRules &rules,
                                                          double volumeM3)
{
    const MaterialThicknessProfile &profile = profileFor(isStainless, rules);
    const ProjectStatus status = projectStatusOf(isOfficial);
    // A half layer counts as a full entry: hFull 2 with hHalf 1 gives 3 layers.
    const int k = hFull + (hHalf > 0 ? 1 : 0);

    ResolvedThicknessSnapshot snapshot;
    // A negative hFull can make k negative; the reserve is then 0, the loop does not run and the
    // layer list stays empty.
    snapshot.layerMm.reserve(qMax(k, 0));
    for (int layer = 1; layer <= k; ++layer) {
        snapshot.layerMm.append(
            ConfigurableThicknessStrategy::layerThicknessMm(profile, isOfficial, k, layer, volumeM3));
    }
    snapshot.roofMm = ConfigurableThicknessStrategy::topThickness(profile, status, volumeM3);
    snapshot.baseMm = ConfigurableThicknessStrategy::baseThickness(profile, status, k, volumeM3);
    // Tension and post thickness depend on the volume alone, not on project status or layer count.
    snapshot.tensionMm = VolumeThresholdRulesResolver::resolve(profile.tensionThicknessMm(), volumeM3);
    snapshot.postMm = VolumeThresholdRulesResolver::resolve(profile.postThicknessMm(), volumeM3);
    return snapshot;
}

ResolvedThicknessSnapshot ThicknessRulesResolver::resolveForDocument(
    int hFull, int hHalf, bool isOfficial, bool isStainless,
    const std::optional<ResolvedThicknessSnapshot> &stored, double volumeM3)
{
    // Returned as stored, even if its layer count does not match hFull and hHalf.
    if (stored)
        return *stored;
    return resolve(hFull, hHalf, isOfficial, isStainless, ThicknessRules::defaults(), volumeM3);
}

} // namespace features::calculator
