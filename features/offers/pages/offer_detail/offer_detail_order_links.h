#pragma once

#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"
#include "features/offers/domain/offer.h"
#include "features/offers/models/offer_linked_order.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace features::offers {

// The offer screen's way to orders, which the offers feature cannot name. App wiring installs it
// at start; while a hook is unset (a screen test without orders) the screen behaves as if the
// offer had no orders and offers no order actions.
struct OfferDetailOrderLinks {
    // Every order whose source (or current source) is the offer, cancelled ones included.
    std::function<QCoro::Task<QList<OfferLinkedOrder>>(QString offerId)> loadLinkedOrders;
    // The user may create orders at all (root, manager or the create-orders right).
    std::function<bool(const auth::AppUser &user)> canCreateOrder;
    // Some unit of the offer is not taken by a non-cancelled order.
    std::function<bool(const Offer &offer, const QList<OfferLinkedOrder> &linkedOrders)> canCreateFromOffer;
    std::function<QCoro::Task<void>(QWidget *context, Offer offer, QList<OfferLinkedOrder> linkedOrders)>
        openCreateOrder;
    std::function<QCoro::Task<void>(QWidget *context, QString orderId)> openOrderDetail;

    static void install(OfferDetailOrderLinks links);
    static const OfferDetailOrderLinks &current();
    // True once app wiring has installed the links: loading and the order actions are available.
    static bool isInstalled();
};

} // namespace features::offers
