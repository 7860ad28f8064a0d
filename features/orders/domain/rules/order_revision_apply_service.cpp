/*
 * Rewrites an order so that it follows another offer, either as part of applying an approved
 * revision or on its own through followOfferOf. Applying works on a copy and returns it, with a
 * fresh production run added and the active numbers moved to the revision; followOfferOf changes
 * the given order in place and leaves runs and numbers alone. Both copy the offer's fields through
 * one helper, so a field that should follow the offer belongs there.
 */
#include "features/orders/domain/rules/order_revision_apply_service.h"

#include "features/orders/domain/rules/order_source_offer_pricing_snapshot.h"

namespace features::orders {

namespace {

// The order's tank, number, date and unit pricing as `offer` has them. Shared by approval and
// revert so the two can never disagree on which fields follow the offer.
void followOffer(Order &order, const offers::Offer &offer, qint64 share, std::optional<double> kdvRate)
{
    const OrderSourceOfferPricingSnapshot pricing = OrderSourceOfferPricingSnapshot::forShare(offer, share, kdvRate);
    // The order keeps its own unit index, which is read here and not replaced, so the number is
    // formed for the same unit of the new offer.
    order.sourceOfferNumber = OrderSourceOfferNumber::forUnit(offer.offerNumber, offer.quantity, order.sourceOfferUnitIndex);
    // An invalid date clears the stored one, so the previous offer's date does not linger.
    order.sourceOfferDate = offer.date.isValid() ? std::optional<cloud::Timestamp>(cloud::Timestamp::fromDateTime(offer.date))
                                                 : std::nullopt;
    order.aFull = offer.aFull;
    order.aHalf = offer.aHalf;
    order.bFull = offer.bFull;
    order.bHalf = offer.bHalf;
    order.hFull = offer.hFull;
    order.hHalf = offer.hHalf;
    order.isStainless = offer.isStainless;
    order.isOfficial = offer.isOfficial;
    order.hasModuleConfiguration = offer.hasModuleConfiguration;
    order.volume = offer.volume;
    order.material = offer.material;
    order.legacyLengthM = offer.length;
    order.legacyWidthM = offer.width;
    order.legacyHeightM = offer.height;
    order.sourceOfferCurrency = pricing.currency;
    order.sourceOfferIsVatFree = pricing.isVatFree;
    order.sourceOfferUnitPriceExclVat = pricing.unitPriceExclVat;
    order.sourceOfferUnitPriceInclVat = pricing.unitPriceInclVat;
    order.sourceOfferIsShippingExcluded = pricing.isShippingExcluded;
    order.sourceOfferIsAssemblyExcluded = pricing.isAssemblyExcluded;
    order.sourceOfferPaymentType = pricing.paymentType;
    // The offer itself decides whether a rate is kept; the rate in the pricing is used only when
    // the offer has one.
    order.sourceOfferExchangeRate = offer.exchangeRate ? pricing.exchangeRate : std::nullopt;
}

} // namespace

void OrderRevisionApplyService::followOfferOf(Order &order, const offers::Offer &offer, qint64 share, std::optional<double> kdvRate)
{
    followOffer(order, offer, share, kdvRate);
}

Order OrderRevisionApplyService::applyApprovedRevision(const Order &order, const OrderRevision &revision, const offers::Offer &offer,
                                                       const QStringList &productionStages, const cloud::Timestamp &now,
                                                       std::optional<double> kdvRate)
{
    const qint64 n = revision.revisionNumber;
    QList<OrderProductionPipelineRun> runs = order.productionRuns;
    // Without this step the old progress would be lost, because the top-level stage fields are
    // overwritten further down.
    if (runs.isEmpty()) {
        // An order that never kept runs: its top-level stage fields are the run it had.
        OrderProductionPipelineRun current;
        current.revisionNumber = order.activeProductionRevisionNumber;
        current.stageSnapshot = order.productionStageSnapshot;
        current.completedStages = order.completedProductionStages;
        runs.append(current);
    }
    OrderProductionPipelineRun started;
    started.revisionNumber = n;
    started.stageSnapshot = productionStages;
    started.startedAt = now;
    // Earlier runs stay in the list. An order without runs at production revision 1 that takes
    // revision 2 ends with runs 1 and 2, and 2 in force.
    runs.append(started);

    Order changed = order;
    changed.activeRevisionNumber = n;
    changed.activeSourceOfferId = offer.id;
    changed.activeProductionRevisionNumber = n;
    changed.productionRuns = runs;
    // The top-level lists must mirror the run now in force: the new stages, with none completed
    // yet.
    changed.productionStageSnapshot = productionStages;
    changed.completedProductionStages = {};
    // The share is worked out from the order as it was passed in, together with the revision's
    // group, and not from the changed copy.
    followOffer(changed, offer, OrderSourceOfferPricingSnapshot::shareOf(offer, order, revision.effectiveGroupedOrderIds()), kdvRate);
    return changed;
}

} // namespace features::orders
