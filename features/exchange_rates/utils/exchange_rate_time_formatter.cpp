/*
 * Supplies the current UTC time from the application clock and writes a fetch time as day, month,
 * year, hour and minute in Turkish time.
 */
#include "features/exchange_rates/utils/exchange_rate_time_formatter.h"

#include "core/utils/app_clock.h"
#include "core/utils/firm_time.h"

#include <QTimeZone>

namespace features::exchange_rates {

QDateTime ExchangeRateTimeFormatter::utcNow()
{
    return QDateTime::fromMSecsSinceEpoch(AppClock::instance().nowMicroseconds() / 1000, QTimeZone::utc());
}

QDateTime ExchangeRateTimeFormatter::toTurkeyTime(const QDateTime &time)
{
    return core::FirmTime::of(time);
}

QString ExchangeRateTimeFormatter::formatLastUpdated(const std::optional<QDateTime> &time)
{
    if (!time || !time->isValid())
        return QStringLiteral("-");
    // Date and clock are both taken from the shifted value, since the shift can change the day:
    // 22:30 UTC on 31 December 2025 gives "01.01.2026 01:30".
    const QDateTime local = toTurkeyTime(*time);
    const QDate date = local.date();
    const QTime clock = local.time();
    return QStringLiteral("%1.%2.%3 %4:%5")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.year())
        .arg(clock.hour(), 2, 10, QLatin1Char('0'))
        .arg(clock.minute(), 2, 10, QLatin1Char('0'));
}

} // namespace features::exchange_rates
