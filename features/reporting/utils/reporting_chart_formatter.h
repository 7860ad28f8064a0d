#pragma once

#include "features/features_namespace.h"
#include "features/reporting/domain/reporting_period.h"

#include <QString>

namespace features::reporting {

// The short texts under a chart's axis.
class ReportingChartFormatter {
public:
    // A week as the week abbreviation and its two-digit number ("W07"); a month as the first
    // three letters of its name in the current language ("Sep", "May").
    static QString periodLabel(const ReportingPeriod &period);
};

} // namespace features::reporting
