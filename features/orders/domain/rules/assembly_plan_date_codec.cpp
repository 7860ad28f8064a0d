/*
 * Converts between stored instants, calendar days and day keys. Every reader of a key goes through
 * parseDateKey, which rests on the same check as isDateKey, so a key is either accepted everywhere
 * or throws. Instants are first reduced to their Istanbul day, and going back gives the UTC
 * instant at which that day starts. The writers do not check the year, so a day outside the
 * codec's years yields a key that the readers reject.
 */
#include "features/orders/domain/rules/assembly_plan_date_codec.h"
#include "features/features_namespace.h"

#include "core/utils/floor_div.h"
#include "core/utils/format_exception.h"
#include "core/utils/firm_time.h"

namespace features::orders {

namespace {

constexpr qint64 kMicrosPerSecond = 1000000;
constexpr qint64 kSecondsPerDay = 86400;

QDate istanbulDay(const cloud::Timestamp &instant)
{
    return core::FirmTime::dateOf(instant);
}

// Pads but does not cut: a value longer than `width` keeps all its digits.
QString padded(int value, int width)
{
    return QString::number(value).rightJustified(width, QLatin1Char('0'));
}

} // namespace

namespace {

// The day the text names when it is a key of the codec's form and years; an invalid date else.
QDate dayOfKey(const QString &key)
{
    // The length is tested first, so the fixed positions read here and below exist.
    if (key.size() != 10 || key.at(4) != QLatin1Char('-') || key.at(7) != QLatin1Char('-'))
        return {};
    // Only ASCII digits pass. toInt alone would also take a sign or spaces, so a text like
    // "2024-+1-05" could slip through.
    for (qsizetype i = 0; i < key.size(); ++i) {
        if (i != 4 && i != 7 && !(key.at(i) >= QLatin1Char('0') && key.at(i) <= QLatin1Char('9')))
            return {};
    }
    const int year = key.left(4).toInt();
    if (year < AssemblyPlanDateCodec::kFirstYear || year > AssemblyPlanDateCodec::kLastYear)
        return {};
    // QDate is invalid for a day that does not exist, so "2023-02-29" passes the shape checks and
    // is still refused by the callers.
    return QDate(year, key.mid(5, 2).toInt(), key.mid(8, 2).toInt());
}

} // namespace

bool AssemblyPlanDateCodec::isDateKey(const QString &key)
{
    return dayOfKey(key).isValid();
}

QDate AssemblyPlanDateCodec::parseDateKey(const QString &key)
{
    const QDate day = dayOfKey(key);
    if (!day.isValid())
        throw core::FormatException(QStringLiteral("Invalid assembly plan date key: ") + key);
    return day;
}

QString AssemblyPlanDateCodec::dateKeyFromUtc(const cloud::Timestamp &instant)
{
    return dateKeyFromCalendarDate(istanbulDay(instant));
}

std::optional<QString> AssemblyPlanDateCodec::dateKeyFromAssemblyDate(const std::optional<cloud::Timestamp> &instant)
{
    if (!instant)
        return std::nullopt;
    return dateKeyFromUtc(*instant);
}

cloud::Timestamp AssemblyPlanDateCodec::storageUtcFromDateKey(const QString &key)
{
    // For "2024-01-01" this is 19723 days, or 1704067200 seconds; less the 10800 of the offset it
    // is 1704056400, which is 21:00 UTC on 31 December 2023, midnight in Istanbul.
    const qint64 days = QDate(1970, 1, 1).daysTo(parseDateKey(key));
    return cloud::Timestamp::fromMicrosecondsSinceEpoch((days * kSecondsPerDay - kIstanbulOffsetSeconds) * kMicrosPerSecond);
}

cloud::Timestamp AssemblyPlanDateCodec::storageUtcFromAssemblyDate(const cloud::Timestamp &instant)
{
    // Going through the key drops the time of day, so a snapped instant snaps to itself. An
    // instant whose day lies outside the codec's years throws here.
    return storageUtcFromDateKey(dateKeyFromUtc(instant));
}

QString AssemblyPlanDateCodec::toDateKey(const QDateTime &value)
{
    return dateKeyFromCalendarDate(value.date());
}

QString AssemblyPlanDateCodec::dateKeyFromCalendarDate(const QDate &date)
{
    return padded(date.year(), 4) + QLatin1Char('-') + padded(date.month(), 2) + QLatin1Char('-') + padded(date.day(), 2);
}

QDate AssemblyPlanDateCodec::calendarDateFromDateKey(const QString &key)
{
    return parseDateKey(key);
}

QDate AssemblyPlanDateCodec::fromDateKey(const QString &key)
{
    return parseDateKey(key);
}

qint64 AssemblyPlanDateCodec::dayOffset(const QString &fromKey, const QString &toKey)
{
    return parseDateKey(fromKey).daysTo(parseDateKey(toKey));
}

QStringList AssemblyPlanDateCodec::dateKeysBetween(const QString &startKey, const QString &endKey)
{
    QStringList keys;
    // Both keys are parsed before the first day is added, so a bad key throws and leaves no
    // partial list.
    const QDate end = parseDateKey(endKey);
    for (QDate day = parseDateKey(startKey); day <= end; day = day.addDays(1))
        keys << dateKeyFromCalendarDate(day);
    return keys;
}

bool AssemblyPlanDateCodec::isWeekendDateKey(const QString &key)
{
    // Qt counts the days from Monday as 1, so 6 and 7 are Saturday and Sunday.
    return parseDateKey(key).dayOfWeek() >= 6;
}

QString AssemblyPlanDateCodec::formatAssemblyDate(const cloud::Timestamp &instant, const QString &languageCode)
{
    const QDate day = istanbulDay(instant);
    const QString dd = padded(day.day(), 2);
    const QString mm = padded(day.month(), 2);
    const QString yyyy = QString::number(day.year());
    // Only the exact code "en" puts the month first: 5 March 2024 is "03/05/2024" there and
    // "05.03.2024" for any other code.
    if (languageCode == QLatin1String("en"))
        return mm + QLatin1Char('/') + dd + QLatin1Char('/') + yyyy;
    return dd + QLatin1Char('.') + mm + QLatin1Char('.') + yyyy;
}

} // namespace features::orders
