/*
 * Decides whether a user may delete offers and related records. canDeleteRecords holds the role
 * test and the other two checks add a condition on the offer, so a change of roles there reaches
 * them all.
 */
#include "features/offers/utils/offer_delete_policy.h"
#include "features/features_namespace.h"

#include "features/auth/domain/user_edit_policy.h"

namespace features::offers {

bool OfferDeletePolicy::canDeleteRecords(const std::optional<auth::AppUser> &user)
{
    return user && (auth::UserEditPolicy::isRootUser(*user) || user->isManager());
}

bool OfferDeletePolicy::canDeleteOffer(bool hasLinkedOrder, const std::optional<auth::AppUser> &user)
{
    return canDeleteRecords(user) && !hasLinkedOrder;
}

bool OfferDeletePolicy::canDeleteRevisionOffer(const Offer &offer, const std::optional<auth::AppUser> &user)
{
    return user && offer.isRevision && canDeleteRecords(user);
}

} // namespace features::offers
