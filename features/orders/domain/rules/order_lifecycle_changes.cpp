/*
 * Asks a policy whether the user may make a change, then returns a changed copy of the order; the
 * given order stays as it is and storing is left to the caller. `user` is the one judged,
 * `ownerId` the one recorded. Cancelling and reactivating are joined by `statusBeforeCancel`, and
 * dated works out day keys before handing over to datedOnKeys.
 */
#include "features/orders/domain/rules/order_lifecycle_changes.h"
#include "features/features_namespace.h"

#include "features/orders/domain/order_json.h"
#include "features/orders/domain/rules/assembly_plan_date_codec.h"
#include "features/orders/domain/rules/order_assembly_occupancy.h"
#include "features/orders/domain/rules/order_cancel_policy.h"
#include "features/orders/domain/rules/order_hold_policy.h"
#include "features/orders/domain/rules/order_logistics_policy.h"

namespace features::orders {

namespace {

std::optional<QString> trimmedNotes(const std::optional<QString> &notes)
{
    if (!notes)
        return std::nullopt;
    return notes->trimmed();
}

} // namespace

std::optional<Order> OrderLifecycleChanges::cancelled(const Order &order, const auth::AppUser &user, const QString &ownerId,
                                                        const cloud::Timestamp &now)
{
    // The policy also refuses an order that is already cancelled. Without that, a second cancel
    // would store "cancelled" as the status to go back to, and the earlier one would be lost.
    if (!OrderCancelPolicy::canCancelOrder(order, user))
        return std::nullopt;
    OrderCopyWith changes;
    changes.status = OrderStatus::cancelled;
    // Read from `order`, which still has its old status, so that an approved order returns as
    // approved when it is reactivated.
    changes.statusBeforeCancel = OrderStatusStorage::storageValue(order.status);
    changes.cancelledByUserId = ownerId;
    changes.cancelledAt = now;
    return order.copyWith(changes);
}

std::optional<Order> OrderLifecycleChanges::reactivated(const Order &order, const auth::AppUser &user, const QString &ownerId,
                                                          const cloud::Timestamp &now)
{
    if (!OrderCancelPolicy::canReactivateOrder(order, user))
        return std::nullopt;
    OrderCopyWith changes;
    changes.status = OrderStatusStorage::fromStorageValue(order.statusBeforeCancel);
    changes.reactivatedByUserId = ownerId;
    changes.reactivatedAt = now;
    // The stored status has been used above and goes together with the cancellation's other
    // traces, so an active order names nobody as its canceller. The hold is not among the changes.
    changes.clearStatusBeforeCancel = true;
    changes.clearCancelledByUserId = true;
    changes.clearCancelledAt = true;
    changes.clearCancellationReason = true;
    return order.copyWith(changes);
}

std::optional<Order> OrderLifecycleChanges::held(const Order &order, const auth::AppUser &user, const QString &ownerId,
                                                   const std::optional<QString> &notes, OrderHoldReason reason,
                                                   const cloud::Timestamp &now)
{
    if (!OrderHoldPolicy::canSetHoldOnDetail(order, user))
        return std::nullopt;
    const std::optional<QString> trimmed = trimmedNotes(notes);
    // The reason `other` explains nothing by itself, so it needs notes, and notes of spaces alone
    // are empty after trimming. With another reason the notes may be missing.
    if (reason == OrderHoldReason::other && (!trimmed || trimmed->isEmpty()))
        return std::nullopt;
    OrderCopyWith changes;
    changes.isOnHold = true;
    changes.holdReason = reason;
    changes.holdNotes = trimmed;
    changes.holdSetByUserId = ownerId;
    changes.holdSetAt = now;
    return order.copyWith(changes);
}

std::optional<Order> OrderLifecycleChanges::released(const Order &order, const auth::AppUser &user)
{
    if (!OrderHoldPolicy::canClearHold(order, user))
        return std::nullopt;
    OrderCopyWith changes;
    changes.clearHold = true;
    return order.copyWith(changes);
}

std::optional<Order> OrderLifecycleChanges::dated(const Order &order, const auth::AppUser &user, const QString &ownerId,
                                                    const cloud::Timestamp &date, const cloud::Timestamp &now)
{
    const QString target = AssemblyPlanDateCodec::dateKeyFromUtc(AssemblyPlanDateCodec::storageUtcFromAssemblyDate(date));
    const QStringList current = OrderAssemblyOccupancy::dateKeys(order);
    // A planned order moves as a block: on 6 and 7 May, dated to 10 May, it gets 10 and 11 May. An
    // unplanned one has nothing to shift and takes the target day alone.
    const QStringList keys = current.isEmpty() ? QStringList{target} : OrderAssemblyOccupancy::shiftKeys(current, current.first(), target);
    // Without a `sortAt`, applyDateKeys places the order within its day by `now`.
    return datedOnKeys(order, user, ownerId, keys, now, std::nullopt);
}

std::optional<Order> OrderLifecycleChanges::datedOnKeys(const Order &order, const auth::AppUser &user, const QString &ownerId,
                                                          const QStringList &keys, const cloud::Timestamp &now,
                                                          const std::optional<cloud::Timestamp> &sortAt)
{
    // applyDateKeys takes an empty list as an order to clear the plan. Clearing belongs to
    // undated, which asks canClearAssemblyDate instead, so empty keys must stop here.
    if (keys.isEmpty() || !OrderLogisticsPolicy::canSetAssemblyDate(order, user))
        return std::nullopt;
    return OrderAssemblyOccupancy::applyDateKeys(order, keys, now, ownerId, sortAt);
}

std::optional<Order> OrderLifecycleChanges::undated(const Order &order, const auth::AppUser &user)
{
    if (!OrderLogisticsPolicy::canClearAssemblyDate(order, user))
        return std::nullopt;
    OrderCopyWith changes;
    changes.clearPlannedAssemblyDate = true;
    return order.copyWith(changes);
}

// Cancelling frees a unit, so a newer order may hold it by the time the first is to be
// reactivated. reactivated sees one order only and cannot tell; this check needs the list.
bool OrderLifecycleChanges::unitHeldElsewhere(const Order &order, const QList<Order> &orders)
{
    for (const Order &other : orders) {
        // The order itself is skipped by id, so `orders` may contain it.
        if (other.id != order.id && other.status != OrderStatus::cancelled && other.sourceOfferId == order.sourceOfferId
            && other.sourceOfferUnitIndex == order.sourceOfferUnitIndex)
            return true;
    }
    return false;
}

} // namespace features::orders
