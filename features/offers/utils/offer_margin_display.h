#pragma once

#include "features/features_namespace.h"
#include "features/offers/domain/offer.h"

#include <QString>

#include <optional>

namespace features::offers {

// How an offer's extra margin reads on screens; the twin of OfferDiscountDisplay with "+".
class OfferMarginDisplay {
public:
    // The detail row's value: the percent, else the amount with two decimals and the currency;
    // "" without one.
    static QString detailValue(const Offer &offer, const QString &languageCode);
    // The summary line: "offer_margin_percent_format" or "offer_margin_amount_format" filled in; "" without one.
    static QString format(const Offer &offer, const QString &languageCode);
    static std::optional<QString> chipLabel(const Offer &offer, const QString &languageCode);
};

} // namespace features::offers
