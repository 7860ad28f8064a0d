#pragma once

#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"
#include "features/offers/domain/offer.h"
#include "features/orders/domain/financial_record.h"
#include "features/orders/domain/order.h"
#include "features/orders/domain/order_revision.h"

#include <QString>

#include <optional>

namespace features::orders {

// What the signed-in user may do on one order in its current state, one flag per action of the
// order detail screen, plus the logistics section's flags and the stage the user may complete.
struct OrderDetailCapabilities {
    bool canViewLinkedOffer = false;
    bool canCancel = false;
    bool canReactivate = false;
    bool canSetHold = false;
    bool canClearHold = false;
    bool canApprove = false;
    bool canReject = false;
    bool canDelete = false;
    bool canManageAccess = false;
    bool canSetAssemblyDate = false;
    bool canClearAssemblyDate = false;
    bool showAssemblySection = false;
    bool canOpenWorkOrder = false;
    bool canOpenAccounting = false;
    bool canRequestRevision = false;
    bool canOpenPendingRevision = false;
    std::optional<QString> nextStageLabel;

    // Pure.
    static OrderDetailCapabilities resolve(const std::optional<FinancialRecord> &financialRecord,
                                           const std::optional<offers::Offer> &linkedOffer, const Order &order,
                                           const std::optional<OrderRevision> &pendingRevision,
                                           const std::optional<auth::AppUser> &user);

    bool operator==(const OrderDetailCapabilities &) const = default;
};

} // namespace features::orders
