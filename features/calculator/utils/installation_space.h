#pragma once

#include "features/features_namespace.h"

#include <QString>

namespace features::calculator {

// The floor space and head room a tank needs to be installed: its outer size plus working room
// on every side, rounded up to whole 10 cm so the figure can be marked out on site.
struct InstallationSpace {
    double lengthM = 0;
    double widthM = 0;
    double heightM = 0;

    bool operator==(const InstallationSpace &) const = default;

    // Taller tanks (more than two wall layers) need more room beside them for the scaffolding.
    static double sideClearanceM(int layerCount);
    // The tank size plus `extraM`, to the nearest centimetre, then up to the next 10 cm.
    static double spaceM(double sizeCm, double extraM);
    static InstallationSpace of(double lengthCm, double widthCm, double heightCm, int layerCount);
    // Two decimals with the language's decimal mark, and the unit.
    static QString formatDim(const QString &languageCode, double metres);
};

} // namespace features::calculator
