#pragma once

#include "features/features_namespace.h"
#include "features/offers/domain/offer.h"

#include <QString>

#include <optional>

namespace features::offers {

// A stored offer opened on the price adjustment page for a pricing edit, with the discount
// request being fulfilled by it, if any.
struct EditOfferContext {
    Offer offer;
    std::optional<QString> discountRequestId;
    std::optional<QString> discountRequestReason;
};

// What an edit save needs of a discount request. The request record comes with the discount
// request work; its lookup hands in these fields.
struct EditOfferDiscountRequest {
    QString id;
    std::optional<QString> reason;
    // Raised from the offer's own detail page: the fulfilled offer then gets a new number.
    bool requestedFromExistingOfferDetail = false;
};

} // namespace features::offers
