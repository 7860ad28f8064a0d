/*
 * Formats dates by fixed patterns; only the exact code "en" puts the month first, so "en_US" gets
 * dots.
 */
#include "features/orders/utils/order_detail_display.h"

namespace features::orders {

QString OrderDetailDisplay::formatDate(const QDate &date, const QString &languageCode)
{
    return date.toString(languageCode == QLatin1String("en") ? QStringLiteral("MM/dd/yyyy") : QStringLiteral("dd.MM.yyyy"));
}

} // namespace features::orders
