#pragma once

#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"
#include "features/offers/models/discount_request.h"
#include "features/offers/domain/offer.h"

#include <QCoroTask>
#include <QString>

namespace features::offers {

// The transitions of a discount request. Each returns the request as stored. Refusals:
// core::InvalidArgumentError for a reason that is blank or longer than 500 characters after
// trimming, core::StateError when the policies refuse the user, DiscountRequestStaleStateException
// when the request was answered or withdrawn meanwhile (the offer's request state has then been
// re-read); back-end and connectivity errors pass through unchanged.
class DiscountRequestController {
public:
    // Stores a new pending request. The manager is checked again here: a hand-made call could
    // name anyone, and the sheet's list may be older than the user records.
    static QCoro::Task<DiscountRequest> createRequest(auth::AppUser manager, Offer offer, QString reason,
                                                      bool requestedFromExistingOfferDetail, auth::AppUser requester);
    static QCoro::Task<DiscountRequest> cancelRequest(DiscountRequest request, auth::AppUser user);
    // Re-reads the request and answers it only while it is still pending, in one transaction;
    // a request answered or cancelled meanwhile is left as it is and the stale path runs.
    static QCoro::Task<DiscountRequest> rejectRequest(QString reason, DiscountRequest request, auth::AppUser user);
    static QCoro::Task<DiscountRequest> completeRequest(auth::AppUser user, DiscountRequest request);
};

} // namespace features::offers
