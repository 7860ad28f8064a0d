/*
 * Turns an offer's extra margin into text for a chip, a detail row and a summary line. Each method
 * tries the margin percent first, then the extra amount including VAT, and gives an empty result
 * when neither is above zero. Percentages are formatted by OfferDiscountDisplay, so margins and
 * discounts read alike.
 */
#include "features/features_namespace.h"
#include "features/offers/utils/offer_margin_display.h"

#include "core/localization/label_translation.h"
#include "core/utils/locale_number_helper.h"
#include "features/offers/utils/offer_discount_display.h"

namespace features::offers {

std::optional<QString> OfferMarginDisplay::chipLabel(const Offer &offer, const QString &languageCode)
{
    if (offer.additionalMarginPercent > 0)
        return QStringLiteral("+")
            + OfferDiscountDisplay::formatPercent(languageCode, offer.additionalMarginPercent);
    // Reached only without a positive percent, so an offer with both a 5 percent margin and an
    // amount of 200 shows just the percent. The chip leaves out decimals to stay short.
    if (offer.additionalAmountInclVat > 0)
        return QStringLiteral("+")
            + LocaleNumberHelper::format(languageCode, offer.additionalAmountInclVat, 0)
            + QLatin1Char(' ') + offer.currency;
    return std::nullopt;
}

QString OfferMarginDisplay::detailValue(const Offer &offer, const QString &languageCode)
{
    if (offer.additionalMarginPercent > 0)
        return OfferDiscountDisplay::formatPercent(languageCode, offer.additionalMarginPercent);
    if (offer.additionalAmountInclVat > 0)
        return LocaleNumberHelper::format(languageCode, offer.additionalAmountInclVat, 2) + QLatin1Char(' ') + offer.currency;
    return QString();
}

QString OfferMarginDisplay::format(const Offer &offer, const QString &languageCode)
{
    if (offer.additionalMarginPercent > 0) {
        return LabelTranslation::translate(QStringLiteral("offer_margin_percent_format"))
            .replace(QStringLiteral("{percent}"), OfferDiscountDisplay::formatPercent(languageCode, offer.additionalMarginPercent));
    }
    if (offer.additionalAmountInclVat > 0) {
        // The amount is formatted before it is put in, so the translated text needs to supply only
        // the words and the placeholders around it.
        return LabelTranslation::translate(QStringLiteral("offer_margin_amount_format"))
            .replace(QStringLiteral("{amount}"), LocaleNumberHelper::format(languageCode, offer.additionalAmountInclVat, 2))
            .replace(QStringLiteral("{currency}"), offer.currency);
    }
    return QString();
}

} // namespace features::offers
