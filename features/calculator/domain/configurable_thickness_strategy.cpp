/*
 * Picks sheet thicknesses from a material profile: official projects read fixed values, normal
 * ones resolve threshold rules at the tank's volume. The member getters pass the stored profile to
 * the static functions, which make the choices. An official base goes through the layer lookup, so
 * it shares that lookup's clamping and its 0 for a missing entry.
 */
#include "features/calculator/domain/configurable_thickness_strategy.h"
#include "features/features_namespace.h"

#include "features/calculator/domain/volume_threshold_rules_resolver.h"

#include <algorithm>

namespace features::calculator {

ConfigurableThicknessStrategy::ConfigurableThicknessStrategy(MaterialThicknessProfile profile)
    : profile_(std::move(profile))
{
}

double ConfigurableThicknessStrategy::getTopThickness(ProjectStatus status, double volumeM3) const
{
    return topThickness(profile_, status, volumeM3);
}

double ConfigurableThicknessStrategy::getBaseThickness(ProjectStatus status, int k,
                                                       double volumeM3) const
{
    return baseThickness(profile_, status, k, volumeM3);
}

double ConfigurableThicknessStrategy::getLayerThickness(int layer, int k, ProjectStatus status,
                                                        double volumeM3) const
{
    return layerThicknessMm(profile_, status == ProjectStatus::resmi, k, layer, volumeM3);
}

double ConfigurableThicknessStrategy::topThickness(const MaterialThicknessProfile &profile,
                                                   ProjectStatus status, double volumeM3)
{
    if (status == ProjectStatus::resmi)
        return profile.roofOfficialMm();
    return VolumeThresholdRulesResolver::resolve(profile.roofNormalMm(), volumeM3);
}

double ConfigurableThicknessStrategy::baseThickness(const MaterialThicknessProfile &profile,
                                                    ProjectStatus status, int k, double volumeM3)
{
    if (status == ProjectStatus::resmi)
        return layerThicknessMm(profile, true, k, 1, volumeM3);
    return resolveBaseMm(profile, k, volumeM3);
}

double ConfigurableThicknessStrategy::layerThicknessMm(const MaterialThicknessProfile &profile,
                                                       bool official, int k, int layer,
                                                       double volumeM3)
{
    // Only K is clamped, not the layer: K = 6 reads the K = 4 row, and layer 5 then gives 0 if
    // that row has four entries.
    const int row = std::clamp(k, 1, 4);
    if (official) {
        const auto found = profile.officialLayerMmByK().find(row);
        // The missing-row test comes first because an end iterator must not be dereferenced.
        // Layers count from 1: in a three-entry row, layer 3 reads index 2 and layer 4 gives 0.
        if (found == profile.officialLayerMmByK().end() || layer < 1 || layer > found->second.size())
            return 0.0;
        return found->second.at(layer - 1);
    }
    const auto found = profile.normalLayerMmByK().find(row);
    if (found == profile.normalLayerMmByK().end() || layer < 1 || layer > found->second.size())
        return 0.0;
    // A normal row holds threshold rules per layer, so the entry still has to be resolved at the
    // volume.
    return VolumeThresholdRulesResolver::resolve(found->second.at(layer - 1), volumeM3);
}

double ConfigurableThicknessStrategy::resolveBaseMm(const MaterialThicknessProfile &profile, int k,
                                                    double volumeM3)
{
    // K needs no clamp here: 0 falls to the low-K rules and 7 to the K = 4 rules.
    if (k > 2) {
        return VolumeThresholdRulesResolver::resolve(k == 3 ? profile.baseForK3Mm()
                                                            : profile.baseForK4Mm(),
                                                     volumeM3);
    }
    return VolumeThresholdRulesResolver::resolve(profile.baseForLowK(), volumeM3);
}

} // namespace features::calculator
