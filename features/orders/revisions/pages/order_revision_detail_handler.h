#pragma once

#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"
#include "features/offers/domain/offer.h"
#include "features/orders/domain/order.h"
#include "features/orders/domain/order_revision.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace features::orders {

class OrderRevisionController;

// The revision detail screen's way to the offer screens, which belong to another feature. App
// wiring installs them; while one is unset the screen does not offer its action.
struct OrderRevisionDetailScreens {
    // The offer's detail screen; completes when it closes.
    std::function<QCoro::Task<void>(QWidget *context, offers::Offer offer)> openOffer;
    // The price adjustment of an existing offer linked to an active order, when the signed-in user
    // may edit its pricing; the saved offer, or none.
    std::function<QCoro::Task<std::optional<offers::Offer>>(QWidget *context, offers::Offer offer)> editPricing;

    static void install(OrderRevisionDetailScreens screens);
    static const OrderRevisionDetailScreens &current();
};

// The steps of the revision detail screen that do not depend on its widgets. `context` is the
// screen: after every wait a step acts only while it is still shown (`stillShown`).
class OrderRevisionDetailHandler {
public:
    using StillShown = std::function<bool()>;
    using Close = std::function<void(const QVariant &result)>;

    // The controller's approval; a refusal shows "order_revision_approve_failed", an approved
    // order closes the screen with it.
    static QCoro::Task<void> approve(QWidget *context, StillShown stillShown, Close close,
                                     std::shared_ptr<OrderRevisionController> controller, OrderRevision revision);
    // The controller's cancellation: a restored order goes to `onOrderUpdated` and closes the
    // screen; without one the screen closes with the cancelled revision. A refusal does nothing.
    static QCoro::Task<void> cancelConfirmed(StillShown stillShown, Close close,
                                             std::shared_ptr<OrderRevisionController> controller,
                                             std::function<void(const Order &)> onOrderUpdated, OrderRevision revision);
    static QCoro::Task<std::optional<offers::Offer>> editPricing(QWidget *context, offers::Offer offer);
    // The order as the user may see it now; none without a user.
    static QCoro::Task<std::optional<Order>> loadUpdatedOrder(QString orderId, std::optional<auth::AppUser> user);
    // None when the revision names no offer.
    static QCoro::Task<std::optional<offers::Offer>> loadRevisionOffer(OrderRevision revision);
    // Runs the offer flow, then reads the revision as stored.
    static QCoro::Task<std::optional<OrderRevision>> createOfferAndRefresh(
        std::function<QCoro::Task<void>(OrderRevision)> onCreateRevisionOffer, OrderRevision revision);
    static QCoro::Task<void> openOffer(QWidget *context, offers::Offer offer);
};

} // namespace features::orders
