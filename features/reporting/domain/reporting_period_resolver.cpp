/*
 * Finds the week or month around a point in time by first turning it into the firm's calendar date
 * and doing the rest on dates. Both resolve() overloads end in weekOf() or monthOf(), which derive
 * key, bounds and label from that date, with istanbulStartOf() taking the bounds back to UTC.
 * Stepping resolves an instant taken from the current period's bounds, so year changes and month
 * lengths need no handling of their own.
 */
#include "features/reporting/domain/reporting_period_resolver.h"

#include "core/utils/floor_div.h"
#include "core/utils/firm_time.h"

namespace features::reporting {

namespace {

constexpr qint64 kSecondsPerDay = 86400;

// The zeros give keys a fixed width, so week 3 is "03" and keys of one type sort by time as text.
QString padded(int value, int width)
{
    return QString::number(value).rightJustified(width, QLatin1Char('0'));
}

// An ISO week belongs to the year that holds its Thursday. For 31 December 2024 the Monday is 30
// December and the Thursday 2 January 2025, day 2 of its year, so the week is 1 + 1 / 7 = 1 and
// the key "2025-W01", while the label's year is 2024.
ReportingPeriod weekOf(const QDate &day)
{
    const QDate monday = day.addDays(1 - day.dayOfWeek());
    const QDate thursday = monday.addDays(3);
    const int weekYear = thursday.year();
    const int week = 1 + (thursday.dayOfYear() - 1) / 7;
    // Used for the label only; the period's end is exclusive and so lies at the following Monday.
    const QDate sunday = monday.addDays(6);

    ReportingPeriod period;
    period.type = ReportingPeriodType::week;
    period.key = padded(weekYear, 4) + QStringLiteral("-W") + padded(week, 2);
    period.start = ReportingPeriodResolver::istanbulStartOf(monday);
    period.end = ReportingPeriodResolver::istanbulStartOf(monday.addDays(7));
    period.labelKey = QStringLiteral("reporting_period_week_label");
    // The year is the Monday's own, which differs from the week-year around New Year.
    period.labelArgs = {
        {QStringLiteral("startDay"), QString::number(monday.day())},
        {QStringLiteral("endDay"), QString::number(sunday.day())},
        {QStringLiteral("month"), ReportingPeriodResolver::monthKey(monday.month())},
        {QStringLiteral("year"), QString::number(monday.year())},
        {QStringLiteral("week"), QString::number(week)},
    };
    return period;
}

ReportingPeriod monthOf(const QDate &day)
{
    const QDate first(day.year(), day.month(), 1);
    ReportingPeriod period;
    period.type = ReportingPeriodType::month;
    period.key = padded(day.year(), 4) + QLatin1Char('-') + padded(day.month(), 2);
    period.start = ReportingPeriodResolver::istanbulStartOf(first);
    // Counting from the first keeps addMonths from shortening a date such as the 31st, and
    // December runs on into January.
    period.end = ReportingPeriodResolver::istanbulStartOf(first.addMonths(1));
    period.labelKey = QStringLiteral("reporting_period_month_label");
    period.labelArgs = {
        {QStringLiteral("month"), ReportingPeriodResolver::monthKey(day.month())},
        {QStringLiteral("year"), QString::number(day.year())},
    };
    return period;
}

} // namespace

QDate ReportingPeriodResolver::istanbulDate(const QDateTime &instant)
{
    return core::FirmTime::dateOf(instant);
}

QDateTime ReportingPeriodResolver::istanbulStartOf(const QDate &date)
{
    const qint64 days = QDate(1970, 1, 1).daysTo(date);
    // The firm's midnight comes three hours before UTC's: 1 February 2025 begins at 21:00 UTC on
    // 31 January.
    return QDateTime::fromSecsSinceEpoch(days * kSecondsPerDay - kIstanbulOffsetSeconds, Qt::UTC);
}

QString ReportingPeriodResolver::monthKey(int month)
{
    static const char *const keys[] = {
        "reporting_month_january", "reporting_month_february", "reporting_month_march",
        "reporting_month_april", "reporting_month_may", "reporting_month_june",
        "reporting_month_july", "reporting_month_august", "reporting_month_september",
        "reporting_month_october", "reporting_month_november", "reporting_month_december",
    };
    if (month < 1 || month > 12)
        return {};
    return QLatin1String(keys[month - 1]);
}

ReportingPeriod ReportingPeriodResolver::resolve(const QDateTime &instant, ReportingPeriodType type)
{
    const QDate day = istanbulDate(instant);
    return type == ReportingPeriodType::week ? weekOf(day) : monthOf(day);
}

ReportingPeriod ReportingPeriodResolver::resolve(const cloud::Timestamp &instant, ReportingPeriodType type)
{
    // The offset is added before the day is cut off: 21:30 UTC on 31 January 1970 is second
    // 2669400, plus 10800 makes 2680200, which is day 31, 1 February. Floor division keeps
    // instants before 1970 from being rounded toward zero into a later day.
    const qint64 seconds = core::floorDiv(instant.microsecondsSinceEpoch(), 1000000) + kIstanbulOffsetSeconds;
    const QDate day = QDate(1970, 1, 1).addDays(core::floorDiv(seconds, kSecondsPerDay));
    return type == ReportingPeriodType::week ? weekOf(day) : monthOf(day);
}

ReportingPeriod ReportingPeriodResolver::next(const ReportingPeriod &period)
{
    // The end is exclusive, so it is already the first instant of the following period.
    return resolve(period.end, period.type);
}

ReportingPeriod ReportingPeriodResolver::previous(const ReportingPeriod &period)
{
    // One day back from the start lies inside the previous period whatever its length: from March
    // 2025 it reaches 28 February at the firm.
    return resolve(period.start.addSecs(-kSecondsPerDay), period.type);
}

// Stored rollups are found under this id, so another prefix or key format would no longer match
// existing documents.
QString ReportingPeriodResolver::rollupDocumentId(const ReportingPeriod &period)
{
    return (period.type == ReportingPeriodType::month ? QStringLiteral("month_") : QStringLiteral("week_")) + period.key;
}

} // namespace features::reporting
