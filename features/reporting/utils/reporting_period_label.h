#pragma once

#include "features/features_namespace.h"
#include "features/reporting/domain/reporting_period.h"

#include <QString>

#include <optional>

namespace features::reporting {

// The texts above a report, in the current language.
class ReportingPeriodLabel {
public:
    static QString primary(const ReportingPeriod &period);
    // The week-number caption of a week; nothing for a month.
    static std::optional<QString> secondary(const ReportingPeriod &period);
};

} // namespace features::reporting
