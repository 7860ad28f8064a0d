#pragma once

#include "features/features_namespace.h"
#include "features/reporting/domain/reporting_period.h"
#include "features/reporting/domain/reporting_summary.h"

namespace features::reporting {

// One period of a trend with its figures.
struct ReportingTrendPoint {
    ReportingPeriod period;
    ReportingSummary summary;

    friend bool operator==(const ReportingTrendPoint &, const ReportingTrendPoint &) = default;
};

} // namespace features::reporting
