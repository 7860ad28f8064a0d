/*
 * Builds the financial record of one order unit from its offer, the order and the firm's settings.
 * The price comes from the offer's pricing for the given share, and the cost from pricing the tank
 * with the firm's own values. Nothing is saved here and no clock is read: the caller passes the
 * approval time and stores the result. An order without a work-order number is refused before any
 * of this work starts.
 */
#include "features/orders/domain/rules/financial_record_builder.h"
#include "features/features_namespace.h"

#include "features/calculator/domain/calculator_settings.h"
#include "features/orders/domain/orders_errors.h"
#include "features/orders/domain/rules/order_source_offer_pricing_snapshot.h"

namespace features::orders {

FinancialRecordCostSnapshot FinancialRecordBuilder::costSnapshot(const AccountingBomCostBreakdown &breakdown,
                                                                 const cloud::Timestamp &capturedAt)
{
    FinancialRecordCostSnapshot snapshot;
    snapshot.materialCostTry = breakdown.material;
    snapshot.productionLaborCostTry = breakdown.productionLabor;
    snapshot.assemblyLaborCostTry = breakdown.assemblyLabor;
    snapshot.shippingCostTry = breakdown.shipping;
    snapshot.totalCostTry = breakdown.material + breakdown.productionLabor + breakdown.assemblyLabor + breakdown.shipping;
    snapshot.capturedAt = capturedAt;
    return snapshot;
}

AccountingBomCostBreakdown FinancialRecordBuilder::firmCost(const offers::Offer &offer, const core::OrganizationSettings &firm)
{
    // The engine reads the module sizes and the euro rate of the firm, not of this process.
    const calculator::CalculatorSettings::Scope scope({firm.fullModuleWidth(), firm.fullModuleLength(), firm.halfModuleWidth()},
                                                      firm.eurRate());
    // Uses the overload that takes the values, because the one-argument form would read the
    // process's current settings instead of `firm`. The scope above is a named local so that it
    // lasts until this call has finished.
    return AccountingBomCostBreakdown::fromOffer(offer, firm.thicknessRules(), firm.priceParams(), firm.usdRate());
}

FinancialRecord FinancialRecordBuilder::fromOfferAndOrder(const offers::Offer &offer, const Order &order, qint64 share,
                                                          const core::OrganizationSettings &firm, const cloud::Timestamp &approvedAt,
                                                          const std::optional<QString> &approvedByUserId, qint64 revisionNumber,
                                                          const std::optional<QString> &orderRevisionId)
{
    // Must stay ahead of the dereference of workOrderNumber below, which needs a value.
    if (!order.workOrderNumber)
        throw FinancialRecordWithoutWorkOrderNumberException();
    // The order's unit price is worked out the same way, so the record and the order agree.
    const OrderSourceOfferPricingSnapshot pricing = OrderSourceOfferPricingSnapshot::forShare(offer, share, firm.kdvRate());

    FinancialRecord record;
    // The id is made from the order and the revision number alone, so building the same revision
    // again gives the same id, while another revision number is passed on as a different record.
    record.id = FinancialRecord::documentId(order.id, revisionNumber);
    record.orderId = order.id;
    record.workOrderNumber = *order.workOrderNumber;
    record.sourceOfferId = offer.id;
    // The order's unit index goes in along with the offer's number, so that the record names the
    // unit and not just the offer.
    record.sourceOfferNumber =
        OrderSourceOfferNumber::forUnit(offer.offerNumber, order.sourceOfferQuantity, order.sourceOfferUnitIndex);
    record.customerTitle = order.customerTitle;
    record.currency = offer.currency;
    record.isVatFree = offer.isVatFree;
    record.priceExclVat = pricing.unitPriceExclVat;
    record.priceInclVat = pricing.unitPriceInclVat;
    // One record stands for one unit, which is why the prices above are unit prices. The share
    // affects them through the pricing snapshot and is not repeated as a quantity.
    record.quantity = 1;
    record.isShippingExcluded = offer.isShippingExcluded;
    record.isAssemblyExcluded = offer.isAssemblyExcluded;
    record.paymentType = offer.paymentType;
    record.exchangeRate = pricing.exchangeRate;
    record.approvedAt = approvedAt;
    record.approvedByUserId = approvedByUserId;
    record.revisionNumber = revisionNumber;
    record.orderRevisionId = orderRevisionId;
    // The costs are stamped with the approval time, but they are worked out from the settings in
    // `firm` as passed in. A caller that wants the costs as of approval must hand in the settings
    // of that moment.
    record.costSnapshot = costSnapshot(firmCost(offer, firm), approvedAt);
    return record;
}

} // namespace features::orders
