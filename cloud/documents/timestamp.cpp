/*
 * Converts between the microsecond count a Timestamp holds and seconds, milliseconds, QDateTime
 * and text, deriving each part by floor division when asked, so that seconds() and nanoseconds()
 * together give back the stored count.
 */
#include "cloud/documents/timestamp.h"

#include <chrono>

namespace cloud {

namespace {

// Floor division, so that times before 1970 still split into a second and a non-negative fraction.
qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    // C++ division truncates toward zero: -1 / 1000 gives 0 with a remainder, and the step down
    // makes it -1.
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

} // namespace

Timestamp::Timestamp(qint64 seconds, int nanoseconds)
    : micros_(seconds * 1'000'000 + nanoseconds / 1000)
{
}

Timestamp Timestamp::fromDateTime(const QDateTime &dateTime)
{
    return fromMillisecondsSinceEpoch(dateTime.toMSecsSinceEpoch());
}

Timestamp Timestamp::now()
{
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return fromMicrosecondsSinceEpoch(std::chrono::duration_cast<std::chrono::microseconds>(since).count());
}

qint64 Timestamp::millisecondsSinceEpoch() const
{
    return floorDiv(micros_, 1000);
}

qint64 Timestamp::seconds() const
{
    return floorDiv(micros_, 1'000'000);
}

int Timestamp::nanoseconds() const
{
    // For micros_ = -1, seconds() is -1, which leaves 999'999 microseconds and a result of
    // 999'999'000.
    return int(micros_ - seconds() * 1'000'000) * 1000;
}

QDateTime Timestamp::toDateTime() const
{
    return QDateTime::fromMSecsSinceEpoch(millisecondsSinceEpoch(), Qt::UTC);
}

QString Timestamp::toString() const
{
    const QDateTime utc = QDateTime::fromSecsSinceEpoch(seconds(), Qt::UTC);
    return utc.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QLatin1Char('.')
        + QStringLiteral("%1").arg(nanoseconds() / 1000, 6, 10, QLatin1Char('0')) + QLatin1Char('Z');
}

} // namespace cloud
