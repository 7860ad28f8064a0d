#pragma once

#include "features/features_namespace.h"
#include "features/offers/models/discount_request.h"
#include "features/offers/domain/offer.h"
#include "features/offers/models/offer_linked_order.h"

#include <QCoroTask>
#include <QList>

#include <functional>
#include <optional>

namespace features::offers {

class OfferDetailActionHost;

// Where the offer detail page's actions lead: the PDF viewer, the price adjustment page in edit
// mode, and (through OfferDetailOrderLinks) the create-order and order detail pages. `host` stands
// for the page; nothing is shown or pushed once it has closed.
class OfferDetailNavigationHandler {
public:
    using Reload = std::function<QCoro::Task<void>()>;

    // Builds and shows the PDF and sends the archive e-mail once; the offer as it now is.
    static QCoro::Task<std::optional<Offer>> openPdf(OfferDetailActionHost &host, Offer offer);
    // Edits the offer's pricing, fulfilling `discountRequest` when one is given. The saved offer
    // (after a fulfilment: with its PDF rebuilt and archived), or none when the user may not edit
    // it, left the price page without saving or the page closed meanwhile.
    static QCoro::Task<std::optional<Offer>> openEditPricing(OfferDetailActionHost &host, bool hasActiveLinkedOrder,
                                                             Offer offer,
                                                             std::optional<DiscountRequest> discountRequest = std::nullopt);
    // Does nothing unless an order may be made from the offer right now.
    static QCoro::Task<void> openCreateOrder(OfferDetailActionHost &host, QList<OfferLinkedOrder> linkedOrders,
                                             Offer offer, std::optional<DiscountRequest> pendingDiscountRequest,
                                             Reload reload);
    // One order opens at once, several are offered in a picker first.
    static QCoro::Task<void> openLinkedOrders(QList<OfferLinkedOrder> orders, OfferDetailActionHost &host,
                                              Reload reload);
};

} // namespace features::offers
