#pragma once

#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"
#include "features/offers/domain/offer.h"
#include "features/orders/domain/order.h"

#include <optional>

namespace features::orders {

// Whether the order detail may lead to the offer the order follows: only for a user who may open
// offers at all, and who sees the order or that offer.
class OrderLinkedOfferPolicy {
public:
    static bool canViewLinkedOffer(const std::optional<offers::Offer> &linkedOffer, const Order &order,
                                   const std::optional<auth::AppUser> &user);
};

} // namespace features::orders
