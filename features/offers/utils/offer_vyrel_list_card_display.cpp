/*
 * Builds the short texts of an offer card from the offer and a language code. The metadata line is
 * composed from the short date; price and volume go through the shared number helper with two
 * decimals.
 */
#include "features/features_namespace.h"
#include "features/offers/utils/offer_vyrel_list_card_display.h"

#include "core/utils/locale_number_helper.h"
#include "core/utils/firm_time.h"

namespace features::offers {

QString OfferVyrelListCardDisplay::shortDate(const QDate &date, const QString &languageCode)
{
    // Day and month are padded to two digits, the year is not. An invalid QDate has 0 for all
    // three parts and so gives "00.00.0", not an empty text.
    const QString day = QStringLiteral("%1").arg(date.day(), 2, 10, QLatin1Char('0'));
    const QString month = QStringLiteral("%1").arg(date.month(), 2, 10, QLatin1Char('0'));
    const QString year = QString::number(date.year());
    if (languageCode == QLatin1String("en"))
        return month + QLatin1Char('/') + day + QLatin1Char('/') + year;
    return day + QLatin1Char('.') + month + QLatin1Char('.') + year;
}

QString OfferVyrelListCardDisplay::metadataLine(const Offer &offer, const QString &languageCode)
{
    // FirmTime picks the calendar day for the stored instant, so the day shown follows its rule.
    return shortDate(core::FirmTime::dateOf(offer.date), languageCode) + QStringLiteral(" · #")
        + offer.offerNumber;
}

QString OfferVyrelListCardDisplay::formattedPrice(const Offer &offer, const QString &languageCode)
{
    return LocaleNumberHelper::format(languageCode,
                                      offer.isVatFree ? offer.priceExclVat : offer.priceInclVat, 2);
}

QString OfferVyrelListCardDisplay::formattedVolume(const Offer &offer, const QString &languageCode)
{
    return LocaleNumberHelper::format(languageCode, offer.volume, 2);
}

} // namespace features::offers
