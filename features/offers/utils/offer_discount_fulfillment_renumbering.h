#pragma once

#include "features/features_namespace.h"
#include "features/offers/domain/offer.h"

#include <optional>

namespace features::offers {

class OfferDiscountFulfillmentRenumbering {
public:
    // `requestedFromExistingOfferDetail` is that flag of the discount request being fulfilled;
    // none when no request is. A request raised from an existing offer's detail page gives the
    // offer a new number (its id stays), so the discounted offer reads as a new quotation.
    static Offer applyIfNeeded(std::optional<bool> requestedFromExistingOfferDetail, const Offer &offer);
};

} // namespace features::offers
