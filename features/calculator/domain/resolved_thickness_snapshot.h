#pragma once

#include "cloud/documents/value.h"
#include "features/features_namespace.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>

#include <optional>

namespace features::calculator {

// The sheet thicknesses of one tank frozen at the moment it was offered, so that its documents
// and its bill of materials keep them after the tenant's rules change. `layerMm` holds one value
// per wall layer, the bottom layer first.
struct ResolvedThicknessSnapshot {
    double roofMm = 0.0;
    double baseMm = 0.0;
    QList<double> layerMm;
    double tensionMm = 0.0;
    double postMm = 0.0;

    // The thickness of wall layer `layer` (1 = bottom). A stored snapshot may list fewer layers
    // than the tank it is applied to; a layer it does not hold has no sheet of its own here and
    // reads as 0 mm.
    double layerThicknessMm(int layer) const;

    // {"roofMm", "baseMm", "layerMm": [...], "tensionMm", "postMm"}.
    QJsonObject toJson() const;
    // A snapshot when `value` is an object whose four single thicknesses are numbers and whose
    // "layerMm" is a list of numbers (possibly empty); nothing otherwise.
    static std::optional<ResolvedThicknessSnapshot> tryParse(const QJsonValue &value);
    // The same from a document's field, read in place: integers and reals are both numbers.
    static std::optional<ResolvedThicknessSnapshot> tryParse(const cloud::Value &value);

    friend bool operator==(const ResolvedThicknessSnapshot &,
                           const ResolvedThicknessSnapshot &) = default;
};

} // namespace features::calculator
