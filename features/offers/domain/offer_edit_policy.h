#pragma once

#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"
#include "features/offers/domain/offer.h"

#include <optional>

namespace features::offers {

class OfferEditPolicy {
public:
    // Legacy offers have no module counts to price from and are never edited. Root users and
    // managers edit any offer they can see; others, with `createQuotes`, only ordinary offers
    // that no active order was made from.
    static bool canEditOfferPricing(const Offer &offer, const std::optional<auth::AppUser> &user,
                                    bool hasActiveLinkedOrder = false);
};

} // namespace features::offers
