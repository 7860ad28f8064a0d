#pragma once

#include "features/features_namespace.h"
#include "features/offers/domain/offer.h"

#include <optional>

namespace features::offers {

// What a revision offer bills: its stored prices never include the revision's operational cost,
// which is added here when the customer bears it.
class RevisionOfferPricing {
public:
    static bool includesOperationalCostOnOffer(const Offer &offer);
    static double billablePriceInclVat(const Offer &offer);
    // Without a rate, the settings' current VAT rate.
    static double operationalCostExclVat(const Offer &offer, std::optional<double> kdvRate = std::nullopt);
    static double billablePriceExclVat(const Offer &offer, std::optional<double> kdvRate = std::nullopt);
};

} // namespace features::offers
