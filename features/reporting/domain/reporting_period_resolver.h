#pragma once

#include "cloud/documents/timestamp.h"
#include "features/features_namespace.h"
#include "features/reporting/domain/reporting_period.h"

#include <QDate>
#include <QDateTime>

namespace features::reporting {

// Maps an instant to its week or month and steps between neighbours. Periods follow the firm's
// day, a fixed UTC+03:00 with no daylight saving: the machine's own zone and the zone database
// stay out of it, so every device and every season gives the same periods.
class ReportingPeriodResolver {
public:
    static constexpr qint64 kIstanbulOffsetSeconds = 10800;

    // The instant may carry any zone; it is read as the point in time it is.
    static ReportingPeriod resolve(const QDateTime &instant, ReportingPeriodType type);
    static ReportingPeriod resolve(const cloud::Timestamp &instant, ReportingPeriodType type);
    static ReportingPeriod next(const ReportingPeriod &period);
    static ReportingPeriod previous(const ReportingPeriod &period);

    // The firm's calendar date of an instant, and the UTC instant at which a date begins there.
    static QDate istanbulDate(const QDateTime &instant);
    static QDateTime istanbulStartOf(const QDate &date);

    static QString monthKey(int month);

    // "week_2025-W03", "month_2025-02": the rollup document of a period, as the back end files it.
    static QString rollupDocumentId(const ReportingPeriod &period);
};

} // namespace features::reporting
