/*
 * Makes changed copies of an order and tells a rejected order from a cancelled one.
 * Order::copyWith hands over to OrderCopyWith::copyWith, which copies the whole order, takes over
 * the given values and last applies the clearing flags. The original is not modified.
 */
#include "features/orders/domain/order.h"
#include "features/features_namespace.h"

namespace features::orders {

namespace {

// For fields that always hold a value. A given empty list counts as a value and replaces the old
// list; only a missing one keeps it.
template <class T>
void take(T &field, const std::optional<T> &value)
{
    if (value)
        field = *value;
}

// For fields that are optional themselves. The overload above cannot serve them, because field and
// value would deduce different types for T. An empty value keeps the field, which is why emptying
// needs a separate flag.
template <class T>
void take(std::optional<T> &field, const std::optional<T> &value)
{
    if (value)
        field = value;
}

} // namespace

Order Order::copyWith(const OrderCopyWith &changes) const
{
    return OrderCopyWith::copyWith(*this, changes);
}

// Both conditions matter: an order that is no longer cancelled gives false even if the earlier
// status is still filled in. The earlier status is text, so the enum value is turned into its
// stored name for the comparison; an empty or different name gives false.
bool Order::wasRejectedDuringApproval() const
{
    return status == OrderStatus::cancelled && statusBeforeCancel
        && *statusBeforeCancel == OrderStatusStorage::storageValue(OrderStatus::pendingApproval);
}

Order OrderCopyWith::copyWith(const Order &order, const OrderCopyWith &c)
{
    Order copy = order;
    // Each changeable field needs its own line here. One declared in OrderCopyWith but not taken
    // over would be ignored without an error.
    take(copy.workOrderNumber, c.workOrderNumber);
    take(copy.sourceOfferNumber, c.sourceOfferNumber);
    take(copy.sourceOfferDate, c.sourceOfferDate);
    take(copy.sourceOfferCurrency, c.sourceOfferCurrency);
    take(copy.sourceOfferIsVatFree, c.sourceOfferIsVatFree);
    take(copy.sourceOfferUnitPriceExclVat, c.sourceOfferUnitPriceExclVat);
    take(copy.sourceOfferUnitPriceInclVat, c.sourceOfferUnitPriceInclVat);
    take(copy.sourceOfferIsShippingExcluded, c.sourceOfferIsShippingExcluded);
    take(copy.sourceOfferIsAssemblyExcluded, c.sourceOfferIsAssemblyExcluded);
    take(copy.sourceOfferPaymentType, c.sourceOfferPaymentType);
    take(copy.sourceOfferExchangeRate, c.sourceOfferExchangeRate);
    take(copy.aFull, c.aFull);
    take(copy.aHalf, c.aHalf);
    take(copy.bFull, c.bFull);
    take(copy.bHalf, c.bHalf);
    take(copy.hFull, c.hFull);
    take(copy.hHalf, c.hHalf);
    take(copy.isStainless, c.isStainless);
    take(copy.isOfficial, c.isOfficial);
    take(copy.hasModuleConfiguration, c.hasModuleConfiguration);
    take(copy.legacyLengthM, c.legacyLengthM);
    take(copy.legacyWidthM, c.legacyWidthM);
    take(copy.legacyHeightM, c.legacyHeightM);
    take(copy.volume, c.volume);
    take(copy.material, c.material);
    take(copy.status, c.status);
    take(copy.statusBeforeCancel, c.statusBeforeCancel);
    take(copy.cancelledByUserId, c.cancelledByUserId);
    take(copy.cancelledAt, c.cancelledAt);
    take(copy.cancellationReason, c.cancellationReason);
    take(copy.reactivatedByUserId, c.reactivatedByUserId);
    take(copy.reactivatedAt, c.reactivatedAt);
    take(copy.plannedAssemblyDate, c.plannedAssemblyDate);
    take(copy.plannedAssemblyDateKeys, c.plannedAssemblyDateKeys);
    take(copy.plannedAssemblyDateAssignedAt, c.plannedAssemblyDateAssignedAt);
    take(copy.plannedAssemblyDateAssignedByUserId, c.plannedAssemblyDateAssignedByUserId);
    take(copy.assemblyPlanSortAt, c.assemblyPlanSortAt);
    take(copy.approvedByUserId, c.approvedByUserId);
    take(copy.approvedAt, c.approvedAt);
    take(copy.productionStageSnapshot, c.productionStageSnapshot);
    take(copy.completedProductionStages, c.completedProductionStages);
    take(copy.activeRevisionNumber, c.activeRevisionNumber);
    take(copy.activeSourceOfferId, c.activeSourceOfferId);
    take(copy.activeProductionRevisionNumber, c.activeProductionRevisionNumber);
    take(copy.productionRuns, c.productionRuns);
    take(copy.isOnHold, c.isOnHold);
    take(copy.holdReason, c.holdReason);
    take(copy.holdNotes, c.holdNotes);
    take(copy.holdSetByUserId, c.holdSetByUserId);
    take(copy.holdSetAt, c.holdSetAt);
    take(copy.visibleToUserIds, c.visibleToUserIds);

    // The flags come after all the values, and this order makes them win: a new rate of 30.5 given
    // together with the flag is first stored and then removed.
    if (c.clearSourceOfferExchangeRate)
        copy.sourceOfferExchangeRate.reset();
    if (c.clearStatusBeforeCancel)
        copy.statusBeforeCancel.reset();
    if (c.clearCancelledByUserId)
        copy.cancelledByUserId.reset();
    if (c.clearCancelledAt)
        copy.cancelledAt.reset();
    if (c.clearCancellationReason)
        copy.cancellationReason.reset();
    // The day keys are a plain list and are cleared, while the other four are optionals and are
    // reset. Any new planning values given in the same change are lost as well.
    if (c.clearPlannedAssemblyDate) {
        copy.plannedAssemblyDate.reset();
        copy.plannedAssemblyDateKeys.clear();
        copy.plannedAssemblyDateAssignedAt.reset();
        copy.plannedAssemblyDateAssignedByUserId.reset();
        copy.assemblyPlanSortAt.reset();
    }
    if (c.clearActiveSourceOfferId)
        copy.activeSourceOfferId.reset();
    // A change that sets isOnHold to true together with this flag still ends with the order off
    // hold and without hold details.
    if (c.clearHold) {
        copy.isOnHold = false;
        copy.holdReason.reset();
        copy.holdNotes.reset();
        copy.holdSetByUserId.reset();
        copy.holdSetAt.reset();
    }
    return copy;
}

} // namespace features::orders
