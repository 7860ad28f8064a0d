#pragma once

#include "features/features_namespace.h"
#include "features/offers/domain/offer.h"

#include <QCoroTask>


namespace features::offers {

// A pending discount request of an offer holds back its PDF, its archive e-mail and the orders
// made from it until the request is settled.
class OfferDeliverablesPolicy {
public:
    // Whether the offer has a discount request that is still pending, as the store has it now.
    static QCoro::Task<bool> hasPendingDiscountRequest(Offer offer);

    static bool areDeferred(bool discountRequestPending) { return discountRequestPending; }
    static bool canGeneratePdf(bool discountRequestPending) { return !areDeferred(discountRequestPending); }
    // The installed check, then canGeneratePdf.
    static QCoro::Task<bool> canGeneratePdfFor(Offer offer);
};

} // namespace features::offers
