/*
 * Pairs the size of one pie share with its colour; equality compares both members.
 */
#pragma once

#include "features/features_namespace.h"

#include <QColor>

namespace features::reporting {

struct ReportingPieSlice {
    double value = 0;
    QColor color;
    bool operator==(const ReportingPieSlice &) const = default;
};

} // namespace features::reporting
