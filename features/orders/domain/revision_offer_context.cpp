/*
 * Converts the orders side's revision hand-over into the one the offer screens use. The quantity
 * and the offer number are worked out by the converted context, so the rules for them live on the
 * offers side alone and both sides give the same answer.
 */
#include "features/orders/domain/revision_offer_context.h"
#include "features/features_namespace.h"

namespace features::orders {

qint64 RevisionOfferContext::revisionQuantity() const
{
    // Builds a complete converted copy for this one number; a caller that needs several values can
    // convert once and keep the result.
    return toOfferContext().revisionQuantity();
}

QString RevisionOfferContext::revisionOfferNumber() const
{
    return toOfferContext().revisionOfferNumber();
}

offers::RevisionOfferContext RevisionOfferContext::toOfferContext() const
{
    offers::RevisionOfferContext context;
    // Only the order fields listed here cross over. One that the offers side newly needs must be
    // copied here, or it keeps its default there.
    context.order.id = order.id;
    context.order.customerTitle = order.customerTitle;
    context.order.city = order.city;
    context.order.contactName = order.contactName;
    context.order.contactPhone = order.contactPhone;
    context.order.createdByUserId = order.createdByUserId;
    context.order.visibleToUserIds = order.visibleToUserIds;
    context.order.sourceOfferQuantity = order.sourceOfferQuantity;
    context.order.sourceOfferUnitIndex = order.sourceOfferUnitIndex;
    context.parentOffer = parentOffer;
    context.offerRevisionNumber = offerRevisionNumber;
    context.rootOfferNumber = rootOfferNumber;
    context.groupedOrderIds = groupedOrderIds;
    context.revisionId = revision.id;
    // The reason and the cost bearer travel as their stored texts, because the offers side does
    // not use the orders enums.
    context.reason = OrderRevisionReasonStorage::storageValue(reason);
    context.reasonNote = reasonNote;
    context.operationalCostBearer = OrderRevisionOperationalCostBearerStorage::storageValue(operationalCostBearer);
    context.operationalCostInclVat = operationalCostInclVat;
    return context;
}

} // namespace features::orders
