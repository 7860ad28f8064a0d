#pragma once

#include "features/features_namespace.h"
#include "features/offers/domain/offer.h"

#include <QString>

#include <optional>

namespace features::offers {

// How an offer's discount reads on screens. The percentage wins over the amount when both are
// set, as it does when the price is computed.
class OfferDiscountDisplay {
public:
    // The detail row's value: the percent, else the amount with two decimals and the currency;
    // "" without one.
    static QString detailValue(const Offer &offer, const QString &languageCode);
    // The summary line: "offer_discount_percent_format" or "offer_discount_amount_format" filled in; "" without one.
    static QString format(const Offer &offer, const QString &languageCode);
    // "-%10" / "-10%" / "-10 %" by language, or "-1.500 TL"; none without a discount.
    static std::optional<QString> chipLabel(const Offer &offer, const QString &languageCode);

private:
    friend class OfferMarginDisplay;
    // Whole numbers without decimals, others with two, in the language's percent form.
    static QString formatPercent(const QString &languageCode, double value);
};

} // namespace features::offers
