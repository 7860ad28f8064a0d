#pragma once

#include "cloud/cloud_export.h"

#include <QDateTime>
#include <QString>
#include <QtGlobal>

namespace cloud {

// A point in time as the document store keeps it: microseconds since the Unix epoch, UTC.
// Microseconds are the finest unit the application ever writes, so nothing finer is kept.
class KORVALINE_CLOUD_EXPORT Timestamp {
public:
    constexpr Timestamp() = default;
    // `nanoseconds` must lie in [0, 999'999'999]; anything below a microsecond is dropped.
    Timestamp(qint64 seconds, int nanoseconds);

    static constexpr Timestamp fromMicrosecondsSinceEpoch(qint64 micros)
    {
        Timestamp t;
        t.micros_ = micros;
        return t;
    }
    static Timestamp fromMillisecondsSinceEpoch(qint64 millis) { return fromMicrosecondsSinceEpoch(millis * 1000); }
    static Timestamp fromDateTime(const QDateTime &dateTime);
    static Timestamp now();

    constexpr qint64 microsecondsSinceEpoch() const { return micros_; }
    qint64 millisecondsSinceEpoch() const;
    qint64 seconds() const;
    int nanoseconds() const;
    // Millisecond precision, as QDateTime holds it; in UTC.
    QDateTime toDateTime() const;
    // ISO 8601 in UTC with six fraction digits, e.g. 2024-05-06T08:00:00.000001Z.
    QString toString() const;

    friend constexpr bool operator==(Timestamp a, Timestamp b) { return a.micros_ == b.micros_; }
    friend constexpr auto operator<=>(Timestamp a, Timestamp b) { return a.micros_ <=> b.micros_; }

private:
    qint64 micros_ = 0;
};

} // namespace cloud
