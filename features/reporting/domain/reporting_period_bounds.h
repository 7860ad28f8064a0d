#pragma once

#include "cloud/documents/timestamp.h"
#include "features/features_namespace.h"
#include "features/reporting/domain/reporting_period.h"

#include <QDateTime>

#include <optional>

namespace features::reporting {

// A period's [start, end) as microseconds since the epoch, so that a pass over thousands of
// records compares integers instead of date-times.
struct ReportingPeriodBounds {
    qint64 startMicros = 0;
    qint64 endMicros = 0;

    explicit ReportingPeriodBounds(const ReportingPeriod &period)
        : startMicros(period.start.toMSecsSinceEpoch() * 1000)
        , endMicros(period.end.toMSecsSinceEpoch() * 1000)
    {
    }

    bool contains(const cloud::Timestamp &instant) const
    {
        const qint64 micros = instant.microsecondsSinceEpoch();
        return startMicros <= micros && micros < endMicros;
    }
    bool contains(const std::optional<cloud::Timestamp> &instant) const { return instant && contains(*instant); }
    // Whatever zone the instant carries; an invalid one is in no period.
    bool contains(const QDateTime &instant) const
    {
        if (!instant.isValid())
            return false;
        const qint64 micros = instant.toMSecsSinceEpoch() * 1000;
        return startMicros <= micros && micros < endMicros;
    }
};

} // namespace features::reporting
