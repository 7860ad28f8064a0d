/*
 * Gives an offer a freshly generated number when its discount request was raised from an existing
 * offer's detail page, and otherwise returns a copy with the number unchanged.
 */
#include "features/offers/utils/offer_discount_fulfillment_renumbering.h"
#include "features/features_namespace.h"

#include "features/offers/domain/offer_number_generator.h"

namespace features::offers {

Offer OfferDiscountFulfillmentRenumbering::applyIfNeeded(std::optional<bool> requestedFromExistingOfferDetail,
                                                         const Offer &offer)
{
    // An absent flag counts as false.
    if (requestedFromExistingOfferDetail.value_or(false))
        return offer.withRenumberedOfferNumber(OfferNumberGenerator::generate());
    return offer;
}

} // namespace features::offers
