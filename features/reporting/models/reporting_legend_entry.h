#pragma once

#include "features/features_namespace.h"

#include <QColor>
#include <QString>

namespace features::reporting {

// A legend line: the colour of a figure and its label, already translated.
struct ReportingLegendEntry {
    QColor color;
    QString label;
    bool operator==(const ReportingLegendEntry &) const = default;
};

} // namespace features::reporting
