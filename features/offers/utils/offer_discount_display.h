#pragma once

#include "features/features_namespace.h"
#include "features/offers/models/offer.h"

#include <QString>

#include <optional>

namespace features::offers {

// How an offer's discount reads on screens. The percentage wins over the amount when both are
// set, as it does when the price is computed.
class OfferDiscountDisplay {
public:
    // "-%10" / "-10%" / "-10 %" by language, or "-1.500 TL"; none without a discount.
    static std::optional<QString> chipLabel(const Offer &offer, const QString &languageCode);

private:
    friend class OfferMarginDisplay;
    // Whole numbers without decimals, others with two, in the language's percent form.
    static QString formatPercent(const QString &languageCode, double value);
};

} // namespace features::offers
