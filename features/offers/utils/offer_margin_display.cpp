#include "features/features_namespace.h"
#include "features/offers/utils/offer_margin_display.h"

#include "core/utils/locale_number_helper.h"
#include "features/offers/utils/offer_discount_display.h"

namespace features::offers {

std::optional<QString> OfferMarginDisplay::chipLabel(const Offer &offer, const QString &languageCode)
{
    if (offer.additionalMarginPercent > 0)
        return QStringLiteral("+")
            + OfferDiscountDisplay::formatPercent(languageCode, offer.additionalMarginPercent);
    if (offer.additionalAmountInclVat > 0)
        return QStringLiteral("+")
            + LocaleNumberHelper::format(languageCode, offer.additionalAmountInclVat, 0)
            + QLatin1Char(' ') + offer.currency;
    return std::nullopt;
}

} // namespace features::offers
