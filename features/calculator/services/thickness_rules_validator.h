#pragma once

#include "core/models/thickness_rules.h"
#include "features/features_namespace.h"

#include <QString>

#include <optional>

namespace features::calculator {

// Whether sheet-thickness rules may be saved: every thickness above 0, every layer table
// complete (row K holding exactly K layers for K = 1..4), and no two rungs of a ladder closer
// than 0.001 m³.
class ThicknessRulesValidator {
public:
    // The first problem of the chrome profile, else of the galvanized one, as a translation key;
    // nothing when both are valid.
    static std::optional<QString> validate(const ThicknessRules &rules);
    static std::optional<QString> validateProfile(const MaterialThicknessProfile &profile);
    static std::optional<QString> validateThickness(const VolumeAwareThickness &thickness);
};

} // namespace features::calculator
