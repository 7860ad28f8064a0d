#pragma once

#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"
#include "features/offers/models/discount_request.h"
#include "features/offers/domain/offer.h"

#include <optional>

namespace features::offers {

// Who may open, answer and withdraw a discount request. The back end's access rules hold the
// same lines for the writes.
class DiscountRequestPolicy {
public:
    // A sales user who may create offers but may not decide discounts, on a modular, non-revision
    // offer they can see that has no pending request.
    static bool canRequestDiscount(const Offer &offer, const std::optional<DiscountRequest> &pendingRequest,
                                   const std::optional<auth::AppUser> &user);
    static bool canOpenDiscountRequestDuringCreation(const std::optional<auth::AppUser> &user);
    // Root, or the manager the request is assigned to; the same rule decides rejecting.
    static bool canFulfillDiscountRequest(const DiscountRequest &request, const std::optional<auth::AppUser> &user);
    // The requester alone.
    static bool canCancelDiscountRequest(const DiscountRequest &request, const std::optional<auth::AppUser> &user);
    // Root or manager: the users a request may be assigned to.
    static bool canAnswerDiscountRequests(const auth::AppUser &user);
};

} // namespace features::offers
