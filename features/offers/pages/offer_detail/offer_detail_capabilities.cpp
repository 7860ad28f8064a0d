/*
 * Works out the flags that the action layout and the buttons read, from the offer, its linked
 * orders, a pending discount request and the user. The decisions come from the policy classes and
 * the installed order links; this code combines them and adds the effect of a pending request.
 */
#include "features/features_namespace.h"
#include "features/offers/pages/offer_detail/offer_detail_capabilities.h"

#include "features/offers/pages/offer_detail/offer_detail_order_links.h"
#include "features/offers/domain/record_access_policy.h"
#include "features/offers/utils/discount_request_policy.h"
#include "features/offers/utils/offer_delete_policy.h"
#include "features/offers/utils/offer_deliverables_policy.h"
#include "features/offers/domain/offer_edit_policy.h"

namespace features::offers {

OfferDetailCapabilities OfferDetailCapabilities::resolve(const QList<OfferLinkedOrder> &linkedOrders, const Offer &offer,
                                                         const std::optional<DiscountRequest> &pendingDiscountRequest,
                                                         const std::optional<auth::AppUser> &user)
{
    const bool pending = pendingDiscountRequest.has_value();
    const OfferDetailOrderLinks &orders = OfferDetailOrderLinks::current();

    OfferDetailCapabilities c;
    // Cancelled orders are dropped here, so one cancelled and two running orders leave two. The
    // check for creating an order still receives the full list.
    for (const OfferLinkedOrder &order : linkedOrders) {
        if (!order.isCancelled)
            c.activeLinkedOrders << order;
    }
    c.hasActiveLinkedOrder = !c.activeLinkedOrders.isEmpty();

    c.canDelete = OfferDeletePolicy::canDeleteRecords(user);
    // Without the orders feature nobody can make an order from here.
    c.canCreateOrder = user && !offer.isRevision && orders.canCreateOrder && orders.canCreateFromOffer
        && orders.openCreateOrder && orders.canCreateOrder(*user) && orders.canCreateFromOffer(offer, linkedOrders);
    // A pending request doesn't clear canCreateOrder itself. The button therefore stays on the
    // page, and this flag decides whether it can be used while the next one adds the explanation.
    c.isCreateOrderEnabled = c.canCreateOrder && OfferDeliverablesPolicy::canGeneratePdf(pending);
    c.showCreateOrderPendingHint = pending && c.canCreateOrder;
    // `pending` is tested first because the optional may be dereferenced only when it holds a
    // request.
    c.canFulfillDiscountRequest = pending && DiscountRequestPolicy::canFulfillDiscountRequest(*pendingDiscountRequest, user);
    c.canEditPricing = OfferEditPolicy::canEditOfferPricing(offer, user, c.hasActiveLinkedOrder) && !pending;
    c.canRequestDiscount = DiscountRequestPolicy::canRequestDiscount(offer, pendingDiscountRequest, user);
    c.canCancelDiscountRequest = pending && DiscountRequestPolicy::canCancelDiscountRequest(*pendingDiscountRequest, user);
    // Rejecting has no rule of its own: whoever may fulfil the request may reject it.
    c.canRejectDiscountRequest = c.canFulfillDiscountRequest;
    c.canManageAccess = user && RecordAccessPolicy::canManageOfferAccess(offer, *user);
    c.canOpenPdf = OfferDeliverablesPolicy::canGeneratePdf(pending);
    return c;
}

} // namespace features::offers
