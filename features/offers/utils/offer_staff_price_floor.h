#pragma once

#include "features/features_namespace.h"
#include "features/offers/domain/offer.h"

#include <optional>

namespace features::offers {

// The lowest price a staff user may store, checked again when an offer is built and saved (the
// screen's own check can be bypassed, and the back end's rules cannot compute prices).
class OfferStaffPriceFloor {
public:
    // The floor of one tank excl. VAT in TL for the configurator's tank, exclusions and payment
    // adjustment; none when the signed-in user is exempt (manager or root).
    static std::optional<double> floorTlForCurrentUser();
    // Throws OfferPriceBelowStaffFloorException when a staff user's unit price is below it.
    static void assertUnitPriceAllowed(double unitPriceExclVatTl);
    // The same for an offer about to be stored: its total excl. VAT per tank, in lira at the
    // offer's own rate, allowing for the rounding of that price to cents.
    static void assertOfferAllowed(const Offer &offer);
};

} // namespace features::offers
