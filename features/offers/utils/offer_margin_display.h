#pragma once

#include "features/features_namespace.h"
#include "features/offers/models/offer.h"

#include <QString>

#include <optional>

namespace features::offers {

// How an offer's extra margin reads on screens; the twin of OfferDiscountDisplay with "+".
class OfferMarginDisplay {
public:
    static std::optional<QString> chipLabel(const Offer &offer, const QString &languageCode);
};

} // namespace features::offers
