/*
 * Decides from the user's role, the offer and the request's state who may ask for, answer or
 * cancel a discount. The rules build on each other: asking requires the creation rule, which in
 * turn shuts out those who may answer.
 */
#include "features/offers/utils/discount_request_policy.h"
#include "features/features_namespace.h"

#include "features/auth/domain/user_edit_policy.h"
#include "features/offers/domain/offer_visibility.h"

namespace features::offers {

bool DiscountRequestPolicy::canAnswerDiscountRequests(const auth::AppUser &user)
{
    return auth::UserEditPolicy::isRootUser(user) || user.isManager();
}

bool DiscountRequestPolicy::canRequestDiscount(const Offer &offer, const std::optional<DiscountRequest> &pendingRequest,
                                               const std::optional<auth::AppUser> &user)
{
    if (!user || pendingRequest)
        return false;
    if (offer.isRevision || !offer.hasModuleConfiguration)
        return false;
    if (!canOpenDiscountRequestDuringCreation(user))
        return false;
    return OfferVisibility::canViewOffer(offer, user);
}

bool DiscountRequestPolicy::canOpenDiscountRequestDuringCreation(const std::optional<auth::AppUser> &user)
{
    // A manager who may also create quotes still gets false.
    return user && !canAnswerDiscountRequests(*user) && user->createQuotes();
}

bool DiscountRequestPolicy::canFulfillDiscountRequest(const DiscountRequest &request, const std::optional<auth::AppUser> &user)
{
    if (request.status != DiscountRequestStatus::pending || !user)
        return false;
    if (auth::UserEditPolicy::isRootUser(*user))
        return true;
    // Both parts are needed: with "m1" assigned, manager "m2" is refused, and so is "m1" without
    // the manager role.
    return user->isManager() && user->id() == request.assignedManagerUserId;
}

bool DiscountRequestPolicy::canCancelDiscountRequest(const DiscountRequest &request, const std::optional<auth::AppUser> &user)
{
    // Roles play no part, so even a root user cannot cancel another user's request.
    return request.status == DiscountRequestStatus::pending && user && user->id() == request.requestedByUserId;
}

} // namespace features::offers
