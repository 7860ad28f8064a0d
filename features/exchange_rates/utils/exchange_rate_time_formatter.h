#pragma once

#include "features/features_namespace.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace features::exchange_rates {

// When the rates were fetched, as the firm reads it: the firm works on Turkish time, a fixed
// UTC+03:00 without daylight saving, whatever the zone of the computer.
class ExchangeRateTimeFormatter {
public:
    // Read from the application clock, so a test can set the time.
    static QDateTime utcNow();
    // The same instant shifted by three hours, as a fixed UTC+03:00 time.
    static QDateTime toTurkeyTime(const QDateTime &time);
    // "dd.MM.yyyy HH:mm" in Turkish time; "-" without a time.
    static QString formatLastUpdated(const std::optional<QDateTime> &time);
};

} // namespace features::exchange_rates
