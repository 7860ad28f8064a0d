#pragma once

#include "core/models/material_thickness_profile.h"
#include "features/calculator/domain/project_status.h"
#include "features/features_namespace.h"

namespace features::calculator {

// Chooses the sheet thicknesses of one material's profile for a tank's project status, number
// of wall layers K and volume. The static forms work on a profile held elsewhere, so the bill of
// materials can ask without copying the profile.
class ConfigurableThicknessStrategy {
public:
    explicit ConfigurableThicknessStrategy(MaterialThicknessProfile profile);

    const MaterialThicknessProfile &profile() const { return profile_; }

    // Roof: the official roof, or the normal roof at the volume.
    double getTopThickness(ProjectStatus status, double volumeM3) const;
    // Base: an official base equals the bottom wall layer; a normal base comes from the base
    // values by K.
    double getBaseThickness(ProjectStatus status, int k, double volumeM3) const;
    double getLayerThickness(int layer, int k, ProjectStatus status, double volumeM3) const;

    static double topThickness(const MaterialThicknessProfile &profile, ProjectStatus status,
                               double volumeM3);
    static double baseThickness(const MaterialThicknessProfile &profile, ProjectStatus status,
                                int k, double volumeM3);
    // Layer `layer` (1 = bottom) of a tank with K layers. K is clamped to 1..4 for the lookup; a
    // missing row or a layer outside the row gives 0.
    static double layerThicknessMm(const MaterialThicknessProfile &profile, bool official, int k,
                                   int layer, double volumeM3);
    // The base of a normal project: the K = 3 or K >= 4 value, or the low-K value for K <= 2.
    static double resolveBaseMm(const MaterialThicknessProfile &profile, int k, double volumeM3);

private:
    MaterialThicknessProfile profile_;
};

} // namespace features::calculator
