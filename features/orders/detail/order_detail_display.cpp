/*
 * Turns dates and times into fixed numeric patterns for the order screens; only the exact code
 * "en" puts the month first, so "en_US" or an empty code gets the day-first form.
 */
#include "features/orders/detail/order_detail_display.h"

namespace features::orders {

QString OrderDetailDisplay::formatDate(const QDate &date, const QString &languageCode)
{
    return date.toString(languageCode == QLatin1String("en") ? QStringLiteral("MM/dd/yyyy") : QStringLiteral("dd.MM.yyyy"));
}

QString OrderDetailDisplay::formatTime(const QTime &time)
{
    return time.toString(QStringLiteral("HH:mm"));
}

QString OrderDetailDisplay::formatDateTime(const QDateTime &dateTime, const QString &languageCode)
{
    return formatDate(dateTime.date(), languageCode) + QLatin1Char(' ') + formatTime(dateTime.time());
}

} // namespace features::orders
