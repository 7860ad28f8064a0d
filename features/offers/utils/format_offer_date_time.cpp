/*
 * Formats a moment as a short date in the given language, a space and the 24-hour time, such as
 * "14:05".
 */
#include "features/features_namespace.h"
#include "features/offers/utils/format_offer_date_time.h"

#include "features/offers/utils/offer_vyrel_list_card_display.h"
#include "core/utils/firm_time.h"

namespace features::offers {

QString formatOfferDateTime(const QDateTime &dateTime, const QString &languageCode)
{
    // Date and time are both taken from this one converted value, so they agree around midnight.
    const QDateTime local = core::FirmTime::of(dateTime);
    return OfferVyrelListCardDisplay::shortDate(local.date(), languageCode) + QLatin1Char(' ')
        + local.time().toString(QStringLiteral("HH:mm"));
}

} // namespace features::offers
