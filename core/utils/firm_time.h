#pragma once

#include "cloud/documents/timestamp.h"

#include <QDate>
#include <QDateTime>

namespace core {

// The firm's clock: Istanbul, taken as a fixed UTC+03:00 all year round, whatever the zone of the
// computer. Every stored instant is shown by it, and the plan and the reports count their days
// in it, so two computers in different zones show one order's day alike: 2025-01-02T22:30Z is
// 03.01.2025 01:30 everywhere.
class FirmTime {
public:
    static constexpr qint64 kOffsetSeconds = 10800;

    // `instant` as the firm's clock reads it; an invalid one stays invalid.
    static QDateTime of(const QDateTime &instant);
    static QDateTime of(const cloud::Timestamp &instant) { return of(instant.toDateTime()); }
    static QDate dateOf(const QDateTime &instant) { return of(instant).date(); }
    static QDate dateOf(const cloud::Timestamp &instant) { return of(instant).date(); }
};

} // namespace core
