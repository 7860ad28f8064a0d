#pragma once

#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"
#include "features/offers/domain/offer.h"
#include "features/orders/domain/order.h"
#include "features/orders/domain/order_revision.h"

#include <optional>

namespace features::orders {

// Who may request, price, approve, reject, cancel and see the prices of an order's revision.
// Every rule answers false without a user.
class OrderRevisionPolicy {
public:
    // An approved order that is not fully built and has no revision waiting, for the root user,
    // a manager or the production and assembly staff.
    static bool canRequestRevision(const Order &order, const std::optional<auth::AppUser> &user,
                                   const std::optional<OrderRevision> &pendingRevision = std::nullopt);
    static bool canCreateRevisionOffer(const OrderRevision &revision, const std::optional<auth::AppUser> &user);
    static bool canApproveRevision(const OrderRevision &revision, const std::optional<auth::AppUser> &user);
    static bool canRejectRevision(const OrderRevision &revision, const std::optional<auth::AppUser> &user);
    static bool canCancelRevision(const Order &order, const OrderRevision &revision,
                                  const std::optional<auth::AppUser> &user);
    static bool hasCommercialRevisionAccess(const auth::AppUser &user);
    static bool canViewRevisionPricing(const std::optional<auth::AppUser> &user);
    static bool canViewConfiguratorPricing(bool revisionMode, const std::optional<auth::AppUser> &user);
    static bool canEditRevisionPricing(const Order &order, const OrderRevision &revision,
                                       const std::optional<offers::Offer> &revisionOffer,
                                       const std::optional<auth::AppUser> &user);

private:
    static bool isRevisionRequester(const OrderRevision &revision, const auth::AppUser &user);
};

} // namespace features::orders
