/*
 * Turns a period into day keys through the date codec. The range is cut from the same key list, so
 * both always cover the same days.
 */
#include "features/assembly_plan/services/assembly_plan_service.h"

#include "features/orders/domain/rules/assembly_plan_date_codec.h"

namespace features::assembly_plan {

namespace {

constexpr qint64 kMicrosecondsPerDay = qint64(86400) * 1000 * 1000;

} // namespace

QStringList AssemblyPlanService::weekDateKeys(const cloud::Timestamp &start, const cloud::Timestamp &exclusiveEnd)
{
    if (exclusiveEnd <= start)
        return {};
    using orders::AssemblyPlanDateCodec;
    // The end is exclusive, so one day is taken off: Monday 00:00 to the next Monday 00:00 ends on
    // Sunday and gives seven keys.
    const cloud::Timestamp lastDay =
        cloud::Timestamp::fromMicrosecondsSinceEpoch(exclusiveEnd.microsecondsSinceEpoch() - kMicrosecondsPerDay);
    return AssemblyPlanDateCodec::dateKeysBetween(AssemblyPlanDateCodec::dateKeyFromUtc(start),
                                                  AssemblyPlanDateCodec::dateKeyFromUtc(lastDay));
}

QPair<QString, QString> AssemblyPlanService::weekRange(const cloud::Timestamp &start, const cloud::Timestamp &exclusiveEnd)
{
    const QStringList keys = weekDateKeys(start, exclusiveEnd);
    if (keys.isEmpty())
        return {};
    return {keys.first(), keys.last()};
}

} // namespace features::assembly_plan
