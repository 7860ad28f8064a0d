#include "features/features_namespace.h"
#include "features/offers/utils/offer_discount_display.h"

#include "core/utils/locale_number_helper.h"

#include <cmath>

namespace features::offers {

QString OfferDiscountDisplay::formatPercent(const QString &languageCode, double value)
{
    const bool whole = std::floor(value) == value;
    return LocaleNumberHelper::formatPercentage(
        LocaleNumberHelper::format(languageCode, value, whole ? 0 : 2), languageCode);
}

std::optional<QString> OfferDiscountDisplay::chipLabel(const Offer &offer, const QString &languageCode)
{
    if (offer.discountPercent > 0)
        return QStringLiteral("-") + formatPercent(languageCode, offer.discountPercent);
    if (offer.discountAmountInclVat > 0)
        return QStringLiteral("-") + LocaleNumberHelper::format(languageCode, offer.discountAmountInclVat, 0)
            + QLatin1Char(' ') + offer.currency;
    return std::nullopt;
}

} // namespace features::offers
