/*
 * Turns an offer's discount into text for a chip, a detail row and a summary line. The three
 * methods share one order of tests: percent first, then amount, then nothing. Percentages go
 * through formatPercent, which OfferMarginDisplay uses too, so a change there also alters how
 * margins read.
 */
#include "features/features_namespace.h"
#include "features/offers/utils/offer_discount_display.h"

#include "core/localization/label_translation.h"
#include "core/utils/locale_number_helper.h"

#include <cmath>

namespace features::offers {

QString OfferDiscountDisplay::formatPercent(const QString &languageCode, double value)
{
    // 10.0 equals its floor and gets no decimals; 12.5 does not and gets two.
    const bool whole = std::floor(value) == value;
    return LocaleNumberHelper::formatPercentage(
        LocaleNumberHelper::format(languageCode, value, whole ? 0 : 2), languageCode);
}

std::optional<QString> OfferDiscountDisplay::chipLabel(const Offer &offer, const QString &languageCode)
{
    if (offer.discountPercent > 0)
        return QStringLiteral("-") + formatPercent(languageCode, offer.discountPercent);
    // The chip asks for no decimals where the two other forms ask for two. Zero and negative
    // values count as not set.
    if (offer.discountAmountInclVat > 0)
        return QStringLiteral("-") + LocaleNumberHelper::format(languageCode, offer.discountAmountInclVat, 0)
            + QLatin1Char(' ') + offer.currency;
    return std::nullopt;
}

QString OfferDiscountDisplay::detailValue(const Offer &offer, const QString &languageCode)
{
    if (offer.discountPercent > 0)
        return formatPercent(languageCode, offer.discountPercent);
    if (offer.discountAmountInclVat > 0)
        return LocaleNumberHelper::format(languageCode, offer.discountAmountInclVat, 2) + QLatin1Char(' ') + offer.currency;
    return QString();
}

QString OfferDiscountDisplay::format(const Offer &offer, const QString &languageCode)
{
    if (offer.discountPercent > 0) {
        return LabelTranslation::translate(QStringLiteral("offer_discount_percent_format"))
            .replace(QStringLiteral("{percent}"), formatPercent(languageCode, offer.discountPercent));
    }
    if (offer.discountAmountInclVat > 0) {
        // Each replace fills its placeholder wherever it stands, so a translation may put amount
        // and currency in either order.
        return LabelTranslation::translate(QStringLiteral("offer_discount_amount_format"))
            .replace(QStringLiteral("{amount}"), LocaleNumberHelper::format(languageCode, offer.discountAmountInclVat, 2))
            .replace(QStringLiteral("{currency}"), offer.currency);
    }
    return QString();
}

} // namespace features::offers
