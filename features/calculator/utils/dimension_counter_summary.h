#pragma once

#include "features/features_namespace.h"

#include <QString>

namespace features::calculator {

// The text beside a counter's axis name: the size in modules and in metres, "2.5 modules (2.70 m)".
struct DimensionCounterSummary {
    // `moduleMm` is the whole module's size along the axis, `halfModuleMm` the half module's.
    static QString build(const QString &languageCode, int whole, bool half, double moduleMm,
                         double halfModuleMm);
    // English alone has a plural; the other languages use one word for every count.
    static QString unitKey(const QString &languageCode, double count);
};

} // namespace features::calculator
