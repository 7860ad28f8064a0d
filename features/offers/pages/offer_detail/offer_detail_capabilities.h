#pragma once

#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"
#include "features/offers/models/discount_request.h"
#include "features/offers/domain/offer.h"
#include "features/offers/models/offer_linked_order.h"

#include <QList>

#include <optional>

namespace features::offers {

// Which actions the offer detail screen offers to one user for one offer in its current state.
struct OfferDetailCapabilities {
    bool canDelete = false;
    bool canCreateOrder = false;
    bool isCreateOrderEnabled = false;
    bool showCreateOrderPendingHint = false;
    bool hasActiveLinkedOrder = false;
    bool canFulfillDiscountRequest = false;
    bool canEditPricing = false;
    bool canRequestDiscount = false;
    bool canCancelDiscountRequest = false;
    bool canRejectDiscountRequest = false;
    bool canManageAccess = false;
    bool canOpenPdf = false;
    QList<OfferLinkedOrder> activeLinkedOrders;

    // Pure. Order creation is only possible while OfferDetailOrderLinks are installed.
    static OfferDetailCapabilities resolve(const QList<OfferLinkedOrder> &linkedOrders, const Offer &offer,
                                           const std::optional<DiscountRequest> &pendingDiscountRequest,
                                           const std::optional<auth::AppUser> &user);

    bool operator==(const OfferDetailCapabilities &) const = default;
};

} // namespace features::offers
