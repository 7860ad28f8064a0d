#pragma once

#include "features/auth/domain/app_user.h"
#include "features/calculator/models/configurator_pricing_access.h"
#include "features/calculator/models/revision_request_context.h"
#include "features/features_namespace.h"
#include "features/offers/domain/offer.h"
#include "features/offers/domain/revision_offer_context.h"
#include "features/orders/domain/order.h"
#include "features/orders/domain/order_revision.h"
#include "features/orders/domain/order_revision_requested_configuration.h"
#include "features/orders/domain/revision_offer_context.h"

#include <QCoroTask>
#include <QList>

#include <functional>

#include <optional>

class QWidget;

namespace features::orders {

// How a revision request starts: the order's tank goes into the configurator, which opens in
// revision mode; its primary action lets the user add sibling orders and saves the request.
class OrderRevisionLauncher {
public:
    // The screens a revision offer is made on, which belong to other parts of the application:
    // the sales set-up (closes with the context, or none when left) and price adjustment for
    // that context. Until both are set no revision offer is started.
    struct SalesOfferScreens {
        std::function<QCoro::Task<std::optional<RevisionOfferContext>>(QWidget *context, Order order,
                                                                       offers::Offer parentOffer, OrderRevision revision)>
            openSalesSetup;
        std::function<QWidget *(offers::RevisionOfferContext context)> buildPriceAdjustment;
    };
    static void setSalesOfferScreens(SalesOfferScreens screens);

    // From the order detail `context`: nothing happens unless the signed-in user may request a
    // revision of `order` now. Completes when the configurator closes.
    static QCoro::Task<void> launchRevisionRequest(QWidget *context, Order order);

    // For a revision waiting for its offer, by a user who may make one: the sales set-up, then the
    // requested tank in the configurator, fresh rates and the parent offer's currency, then price
    // adjustment, which stores the offer and attaches it. Each step only while `context` is
    // still shown. Completes when price adjustment closes.
    static QCoro::Task<void> launchSalesOffer(QWidget *context, Order order, offers::Offer parentOffer,
                                              OrderRevision revision);

    // The configurator's revision action, from any widget of its page. The order is read again
    // and the user's right checked again first; a request whose order or sibling can no longer
    // take one leaves the page open. A failure is raised once the page shows it is idle again.
    static QCoro::Task<void> submitRevisionRequest(QWidget *context, calculator::RevisionRequestContext revision);

    // Whether a request for the order is being prepared (its siblings looked up or chosen).
    static bool isPreparing(const QString &orderId);

    // The other orders of the same offer to include: none without eligible ones (no sheet),
    // the ones ticked on the siblings sheet, or nothing when the sheet was dismissed or the
    // page is gone.
    static QCoro::Task<std::optional<QList<Order>>> selectAdditionalRevisionOrders(QWidget *context, Order order,
                                                                                  std::optional<auth::AppUser> user);

    // The order's tank in the configurator: module counts, half flags, stainless and official.
    static void loadOrderIntoConfigurator(const Order &order);
    // A revision's requested tank in the configurator.
    static void loadRequestedConfiguration(const OrderRevisionRequestedConfiguration &configuration);
    // The configurator's tank now, in the terms of an order.
    static OrderRevisionRequestedConfiguration requestedConfigurationFromConfigurator();

    // After price adjustment stored the revision offer of `context`: the revision (and the rest
    // of its group) takes it over, for the user signed in now. The order or revision gone, or the
    // user no longer allowed, raises OrderStaleStateError: the offer alone is no answer.
    static QCoro::Task<void> attachRevisionOffer(offers::RevisionOfferContext context, offers::Offer offer);

    // Makes the configurator's revision action run `submitRevisionRequest`.
    static void install();
};

// Configurator prices in revision mode follow the revision rule for whoever is signed in at the
// moment; the page asks again when another user signs in.
class OrderRevisionConfiguratorPricing : public calculator::ConfiguratorPricingAccess {
    Q_OBJECT

public:
    explicit OrderRevisionConfiguratorPricing(QObject *parent = nullptr);

    bool canViewConfiguratorPricing(bool isRevisionMode) const override;
};

} // namespace features::orders
