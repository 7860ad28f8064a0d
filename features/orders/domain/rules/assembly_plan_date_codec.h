#pragma once

#include "cloud/documents/timestamp.h"
#include "features/features_namespace.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace features::orders {

// Whole days of the firm's home time, Istanbul, taken as a fixed UTC+03:00: the machine's zone
// and any time-zone database are deliberately out of it, so every device names a day alike. A day
// is named by its key, "YYYY-MM-DD", fully zero-filled, so keys sort as text in date order.
// Orders store a planned day as its stored instant, midnight of the day in Istanbul.
class AssemblyPlanDateCodec {
public:
    static constexpr qint64 kIstanbulOffsetSeconds = 10800;
    // The years a day key may name: the plan's calendar, and every loop over days, stays within
    // them whatever a stored key says.
    static constexpr int kFirstYear = 2000;
    static constexpr int kLastYear = 2199;

    // Exactly "YYYY-MM-DD" (ten characters, zero-filled) naming a real day from kFirstYear to
    // kLastYear: the only keys the codec reads.
    static bool isDateKey(const QString &key);

    static QString dateKeyFromUtc(const cloud::Timestamp &instant);
    static std::optional<QString> dateKeyFromAssemblyDate(const std::optional<cloud::Timestamp> &instant);
    static cloud::Timestamp storageUtcFromDateKey(const QString &key);
    // Snaps any instant to the start of its Istanbul day.
    static cloud::Timestamp storageUtcFromAssemblyDate(const cloud::Timestamp &instant);
    // The value's own year, month and day, as it carries them; no offset is applied.
    static QString toDateKey(const QDateTime &value);
    static QString dateKeyFromCalendarDate(const QDate &date);
    static QDate calendarDateFromDateKey(const QString &key);
    static QDate fromDateKey(const QString &key);
    // Whole days from `fromKey` to `toKey`, negative when the second is earlier.
    static qint64 dayOffset(const QString &fromKey, const QString &toKey);
    // Every day from start to end inclusive; empty when the end is before the start. Both keys
    // lie within the codec's years, so the list is bounded.
    static QStringList dateKeysBetween(const QString &startKey, const QString &endKey);
    static bool isWeekendDateKey(const QString &key);
    // The instant's Istanbul day: "MM/DD/YYYY" for "en", else "DD.MM.YYYY"; the year unpadded.
    static QString formatAssemblyDate(const cloud::Timestamp &instant, const QString &languageCode);

private:
    // The day of a key that isDateKey accepts; anything else throws core::FormatException
    // "Invalid assembly plan date key: " + key. Nothing rolls over: readers compare keys as text,
    // so "2024-02-30" read as 1 March would sort apart from that day's other entries.
    static QDate parseDateKey(const QString &key);
};

} // namespace features::orders
