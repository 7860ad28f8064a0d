/*
 * Sorts the permitted actions into shortcuts, one primary button and the more-actions sheet, using
 * only the capability flags and the pricing switch. Creating an order comes first for the primary
 * place, then editing pricing, then requesting a discount.
 */
#include "features/features_namespace.h"
#include "features/offers/pages/offer_detail/offer_detail_action_layout.h"

namespace features::offers {

OfferDetailActionLayout OfferDetailActionLayout::resolve(const OfferDetailCapabilities &capabilities, bool showPricing)
{
    OfferDetailActionLayout layout;
    if (showPricing)
        layout.shortcuts << OfferDetailActionId::viewPdf;
    if (capabilities.hasActiveLinkedOrder)
        layout.shortcuts << OfferDetailActionId::viewLinkedOrders;

    std::optional<OfferDetailActionId> primary;
    if (capabilities.canCreateOrder)
        primary = OfferDetailActionId::createOrder;
    else if (capabilities.canEditPricing)
        primary = OfferDetailActionId::editPricing;
    else if (capabilities.canRequestDiscount)
        primary = OfferDetailActionId::requestDiscount;
    if (primary)
        layout.priority << *primary;

    if (capabilities.canManageAccess)
        layout.sheet << OfferDetailActionId::recordAccess;
    // An action that lost the primary place moves to the sheet, and the winner is left out so it
    // never appears twice. With canCreateOrder and canEditPricing both set, createOrder is primary
    // and editPricing lands here.
    if (capabilities.canEditPricing && primary != OfferDetailActionId::editPricing)
        layout.sheet << OfferDetailActionId::editPricing;
    if (capabilities.canRequestDiscount && primary != OfferDetailActionId::requestDiscount)
        layout.sheet << OfferDetailActionId::requestDiscount;
    if (capabilities.canDelete)
        layout.sheet << OfferDetailActionId::deleteOffer;
    return layout;
}

} // namespace features::offers
