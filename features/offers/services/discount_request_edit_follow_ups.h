#pragma once

#include "features/features_namespace.h"
#include "features/offers/controllers/edit_offer_controller.h"

namespace features::offers {

// What a pricing edit does to the discount request it fulfils: looks the request up before the
// save and completes it after.
class DiscountRequestEditFollowUps : public OfferEditFollowUps {
public:
    // Makes the pricing edit complete the requests it fulfils.
    static void install();

    QCoro::Task<std::optional<EditOfferDiscountRequest>> getDiscountRequest(QString requestId) override;
    // Completes the stored request, re-read so that the answer goes over its current state; a
    // request answered or withdrawn meanwhile raises DiscountRequestStaleStateException.
    QCoro::Task<void> completeDiscountRequest(auth::AppUser user, EditOfferDiscountRequest request) override;
};

} // namespace features::offers
