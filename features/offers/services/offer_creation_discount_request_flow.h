#pragma once

#include "features/features_namespace.h"
#include "features/offers/controllers/create_offer_controller.h"

namespace features::offers {

// The discount request raised from the create-offer form, before its offer is stored: the form
// shows its request action to the users the policy lets ask, and a request whose offer could
// not be stored is withdrawn again.
class OfferCreationDiscountRequestFlow : public OfferCreationDiscountRequests {
public:
    // Makes the create-offer form offer its request action.
    static void install();

    bool canOpenDuringCreation(const auth::AppUser &user) const override;
    QCoro::Task<std::optional<QString>> createRequestForOffer(QWidget *context, Offer offer, auth::AppUser user) override;
    // The signed-in requester withdraws it; gone or already answered, it is left as it is.
    QCoro::Task<void> cancelDiscountRequest(QString requestId) override;
};

} // namespace features::offers
