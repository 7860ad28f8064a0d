/*
 * Turns an order's planned date and key list into one set of days, and a chosen set of days back
 * into those two fields. Reading starts at storedKeys, whose result dateKeys and
 * unreadableDateKeys divide between them; the labels and the anchor build on dateKeys. Writing
 * goes through applyDateKeys, which leaves it to persistKeys whether a list is stored. Both
 * directions rely on normalized, because first() and last() mean the earliest and latest day only
 * in a sorted list.
 */
#include "features/orders/domain/rules/order_assembly_occupancy.h"
#include "features/features_namespace.h"

#include "core/localization/label_translation.h"
#include "features/orders/domain/rules/assembly_plan_date_codec.h"

#include <algorithm>

namespace features::orders {

namespace {

QString formatKey(const QString &key, const QString &languageCode)
{
    return AssemblyPlanDateCodec::formatAssemblyDate(AssemblyPlanDateCodec::storageUtcFromDateKey(key), languageCode);
}

} // namespace

// std::unique drops only neighbouring repeats, so the sort must come first. Keys are compared as
// text, which gives date order only for keys whose text sorts like their dates.
QStringList OrderAssemblyOccupancy::normalized(const QStringList &keys)
{
    QStringList sorted = keys;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    return sorted;
}

namespace {

// The stored keys of a planned order, its date's own first; none for an unplanned one.
QStringList storedKeys(const Order &order)
{
    const std::optional<QString> anchor = AssemblyPlanDateCodec::dateKeyFromAssemblyDate(order.plannedAssemblyDate);
    if (!anchor)
        return {};
    // A multi-day list written by applyDateKeys holds the first day too, so that day stands here
    // twice until normalized drops the repeat.
    return QStringList{*anchor} + order.plannedAssemblyDateKeys;
}

} // namespace

QStringList OrderAssemblyOccupancy::dateKeys(const Order &order)
{
    QStringList keys = storedKeys(order);
    // An unreadable key must not stay in: sorted as text it could land ahead of the real days and
    // be taken for the anchor.
    keys.removeIf([](const QString &key) { return !AssemblyPlanDateCodec::isDateKey(key); });
    return normalized(keys);
}

// Not normalized: the keys come back in stored order, repeats included.
QStringList OrderAssemblyOccupancy::unreadableDateKeys(const Order &order)
{
    QStringList keys = storedKeys(order);
    keys.removeIf([](const QString &key) { return AssemblyPlanDateCodec::isDateKey(key); });
    return keys;
}

bool OrderAssemblyOccupancy::isMultiDay(const Order &order)
{
    return dateKeys(order).size() > 1;
}

// The earliest readable day, which need not be that of `plannedAssemblyDate`: with the date on 8
// May and a stored key for 6 May, the answer is 6 May.
std::optional<QString> OrderAssemblyOccupancy::anchorDateKey(const Order &order)
{
    const QStringList keys = dateKeys(order);
    if (keys.isEmpty())
        return std::nullopt;
    return keys.first();
}

Order OrderAssemblyOccupancy::applyDateKeys(const Order &order, const QStringList &keys,
                                            const cloud::Timestamp &assignedAt,
                                            const std::optional<QString> &assignedByUserId,
                                            const std::optional<cloud::Timestamp> &sortAt)
{
    const QStringList days = normalized(keys);
    if (days.isEmpty()) {
        OrderCopyWith clear;
        clear.clearPlannedAssemblyDate = true;
        return order.copyWith(clear);
    }
    Order planned = order;
    // `days` is sorted, so the date is the earliest day in whatever order the keys came: 8, 6 and
    // 8 May give the date 6 May and the list 6, 8 May.
    planned.plannedAssemblyDate = AssemblyPlanDateCodec::storageUtcFromDateKey(days.first());
    planned.plannedAssemblyDateKeys = persistKeys(days);
    planned.plannedAssemblyDateAssignedAt = assignedAt;
    // Written as given: days planned by someone unknown must not keep the previous planner's name.
    planned.plannedAssemblyDateAssignedByUserId = assignedByUserId;
    planned.assemblyPlanSortAt = sortAt.value_or(assignedAt);
    return planned;
}

// Dropping the list for a single day loses nothing, since storedKeys adds the planned date's own
// key when the order is read.
QStringList OrderAssemblyOccupancy::persistKeys(const QStringList &keys)
{
    const QStringList days = normalized(keys);
    return days.size() > 1 ? days : QStringList();
}

QStringList OrderAssemblyOccupancy::clampPickerKeys(const QStringList &currentKeys, const QStringList &pickedKeys)
{
    const QStringList picked = normalized(pickedKeys);
    // The limit applies after repeats are gone: 15 picks with one repeat are 14 days and pass. An
    // empty pick keeps the current days, so it cannot clear a plan.
    if (picked.isEmpty() || picked.size() > kMaxPickerDays)
        return normalized(currentKeys);
    return picked;
}

// Only the distance between `fromKey` and `toKey` counts, and gaps survive: 6 and 8 May moved from
// 6 to 9 May become 9 and 11 May.
QStringList OrderAssemblyOccupancy::shiftKeys(const QStringList &keys, const QString &fromKey, const QString &toKey)
{
    const qint64 offset = AssemblyPlanDateCodec::dayOffset(fromKey, toKey);
    if (offset == 0)
        return normalized(keys);
    QStringList shifted;
    for (const QString &key : keys)
        shifted << AssemblyPlanDateCodec::dateKeyFromCalendarDate(AssemblyPlanDateCodec::fromDateKey(key).addDays(offset));
    return normalized(shifted);
}

// An empty list or a single day counts as consecutive, as the loop then has no pair to compare.
bool OrderAssemblyOccupancy::isConsecutive(const QStringList &keys)
{
    const QStringList days = normalized(keys);
    for (qsizetype i = 1; i < days.size(); ++i) {
        // The next day is worked out on the calendar rather than on the key's text, so 31 May
        // followed by 1 June is consecutive.
        const QDate next = AssemblyPlanDateCodec::fromDateKey(days.at(i - 1)).addDays(1);
        if (AssemblyPlanDateCodec::dateKeyFromCalendarDate(next) != days.at(i))
            return false;
    }
    return true;
}

QString OrderAssemblyOccupancy::rangeLabel(const Order &order, const QString &languageCode)
{
    const QStringList days = dateKeys(order);
    if (days.isEmpty())
        return QString();
    if (days.size() == 1)
        return formatKey(days.first(), languageCode);
    // Days with a gap are listed one by one, because a range would also claim the free days
    // between them.
    if (!isConsecutive(days)) {
        QStringList texts;
        for (const QString &day : days)
            texts << formatKey(day, languageCode);
        return texts.join(QStringLiteral(", "));
    }
    return formatKey(days.first(), languageCode) + QStringLiteral(" \u2013 ") + formatKey(days.last(), languageCode);
}

std::optional<QString> OrderAssemblyOccupancy::dayCountLabel(const Order &order)
{
    const qsizetype count = dateKeys(order).size();
    if (count < 2)
        return std::nullopt;
    return core::LabelTranslation::translate(QStringLiteral("assembly_plan_occupancy_day_count"))
        .replace(QStringLiteral("{count}"), QString::number(count));
}

} // namespace features::orders
