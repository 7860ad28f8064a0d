#pragma once

#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"
#include "features/offers/domain/offer.h"
#include "features/orders/domain/order.h"
#include "features/orders/domain/order_revision.h"

#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

namespace features::orders {

// What the signed-in user may do on the revision detail screen right now; resolved again on every
// redraw, so it follows the revision, its offer and the user.
struct OrderRevisionDetailCapabilities {
    bool canCreateOffer = false;
    bool canApprove = false;
    bool canReject = false;
    bool canCancel = false;
    bool canOpenOffers = false;
    bool canViewPricing = false;
    bool canEditPricing = false;

    static OrderRevisionDetailCapabilities resolve(const Order &order, const OrderRevision &revision,
                                                   const std::optional<offers::Offer> &revisionOffer,
                                                   const std::optional<auth::AppUser> &user);

    bool operator==(const OrderRevisionDetailCapabilities &) const = default;
};

enum class OrderRevisionDetailActionId { createOffer, approve, editPricing, reject, cancel, close };

// "OrderRevisionDetailActionId." followed by the value's name.
QString orderRevisionDetailActionName(OrderRevisionDetailActionId id);

// The buttons of the screen in display order, and the actions behind its more-actions button.
struct OrderRevisionDetailActionLayout {
    QList<OrderRevisionDetailActionId> primaryActions;
    QList<OrderRevisionDetailActionId> sheetActions;

    bool hasSheet() const { return !sheetActions.isEmpty(); }
    bool isEmpty() const { return primaryActions.isEmpty() && sheetActions.isEmpty(); }

    static OrderRevisionDetailActionLayout resolve(const OrderRevisionDetailCapabilities &capabilities,
                                                   const OrderRevision &revision);

    bool operator==(const OrderRevisionDetailActionLayout &) const = default;
};

} // namespace features::orders

Q_DECLARE_METATYPE(features::orders::OrderRevisionDetailActionId)
