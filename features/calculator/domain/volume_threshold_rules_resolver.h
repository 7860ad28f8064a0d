#pragma once

#include "core/models/base_volume_threshold_rule.h"
#include "core/models/volume_aware_thickness.h"
#include "features/features_namespace.h"

#include <QList>

namespace features::calculator {

// Picks a thickness from a volume ladder.
class VolumeThresholdRulesResolver {
public:
    // No rungs: 0. Up to the lowest threshold: that rung's `belowOrEqualMm`; above a threshold
    // and up to the next: that rung's `aboveMm`; above the highest: the highest rung's
    // `aboveMm`. Rungs may come in any order. A volume that is no number gets the top rung.
    static double resolve(const QList<BaseVolumeThresholdRule> &rungs, double volumeM3);
    // A ladder resolved at the volume; a fixed value gives its millimetres, or 0 without any.
    static double resolve(const VolumeAwareThickness &thickness, double volumeM3);
};

} // namespace features::calculator
