#pragma once

#include "core/models/thickness_rules.h"
#include "features/calculator/domain/resolved_thickness_snapshot.h"
#include "features/calculator/domain/configurable_thickness_strategy.h"
#include "features/features_namespace.h"

#include <optional>

namespace features::calculator {

// Resolves the sheet thicknesses of a whole tank from the thickness rules, and freezes them into
// the snapshot that offers and orders keep.
class ThicknessRulesResolver {
public:
    // The chrome profile for stainless tanks, the galvanized one otherwise.
    static const MaterialThicknessProfile &profileFor(bool isStainless, const ThicknessRules &rules);
    static ConfigurableThicknessStrategy strategy(bool isStainless, const ThicknessRules &rules);

    // Every thickness of the tank at its volume; one layer entry per wall layer, K = hFull plus
    // one for a half layer (not clamped).
    static ResolvedThicknessSnapshot resolve(int hFull, int hHalf, bool isOfficial,
                                             bool isStainless, const ThicknessRules &rules,
                                             double volumeM3);
    // The stored snapshot when there is one; otherwise the thicknesses of the built-in default
    // rules (never the tenant's current ones: a document shows what was valid when it was made).
    static ResolvedThicknessSnapshot resolveForDocument(
        int hFull, int hHalf, bool isOfficial, bool isStainless,
        const std::optional<ResolvedThicknessSnapshot> &stored, double volumeM3);
};

} // namespace features::calculator
