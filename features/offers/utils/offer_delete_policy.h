#pragma once

#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"
#include "features/offers/domain/offer.h"

#include <optional>

namespace features::offers {

// Offers, revision offers and orders are deleted by root users and managers only.
class OfferDeletePolicy {
public:
    static bool canDeleteRecords(const std::optional<auth::AppUser> &user);
    // An offer that any order was made from stays, whatever that order's status.
    static bool canDeleteOffer(bool hasLinkedOrder, const std::optional<auth::AppUser> &user);
    static bool canDeleteRevisionOffer(const Offer &offer, const std::optional<auth::AppUser> &user);
};

} // namespace features::offers
