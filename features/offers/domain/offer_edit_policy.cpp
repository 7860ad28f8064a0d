/*
 * Decides who may change an offer's prices by a chain of checks in which the first that applies
 * settles the answer.
 */
#include "features/offers/domain/offer_edit_policy.h"
#include "features/features_namespace.h"

#include "features/auth/domain/user_edit_policy.h"
#include "features/offers/domain/offer_visibility.h"

namespace features::offers {

bool OfferEditPolicy::canEditOfferPricing(const Offer &offer, const std::optional<auth::AppUser> &user,
                                          bool hasActiveLinkedOrder)
{
    if (!user || !offer.hasModuleConfiguration)
        return false;
    // Stands before the root and manager shortcut, so those roles cannot edit an offer they cannot
    // view.
    if (!OfferVisibility::canViewOffer(offer, user))
        return false;
    if (auth::UserEditPolicy::isRootUser(*user) || user->isManager())
        return true;
    if (offer.isRevision || hasActiveLinkedOrder)
        return false;
    return user->createQuotes();
}

} // namespace features::offers
