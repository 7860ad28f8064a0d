#pragma once

#include "features/features_namespace.h"

#include <QList>
#include <QString>

namespace features::calculator {

struct ThicknessTableRow {
    QString label;
    QString quantity;
    double thicknessMm = 0;

    bool operator==(const ThicknessTableRow &) const = default;
};

// What the thickness table shows of a tank: its size in modules and the thickness of each part.
struct ThicknessTableInputs {
    int aFull = 0;
    bool aHalf = false;
    int bFull = 0;
    bool bHalf = false;
    bool hHalf = false;
    double roofMm = 0;
    double baseMm = 0;
    // Layer 1 (the bottom one) first.
    QList<double> layerMm;

    // The configurator's current tank.
    static ThicknessTableInputs fromConfigurator();
};

// The roof, the wall layers from the top down, and the base, with how many pieces each takes.
QList<ThicknessTableRow> buildThicknessTableRows(const QString &languageCode,
                                                 const ThicknessTableInputs &tank);

} // namespace features::calculator
