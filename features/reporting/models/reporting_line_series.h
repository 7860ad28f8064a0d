#pragma once

#include "features/features_namespace.h"

#include <QColor>
#include <QList>

namespace features::reporting {

struct ReportingLineSeries {
    QList<double> values;
    QColor color;
    // Shade the area under the line.
    bool filled = false;
    bool operator==(const ReportingLineSeries &) const = default;
};

} // namespace features::reporting
