/*
 * Turns a drop on the assembly plan, a move to a date or a pick of days into one
 * AssemblyPlanPlacementWrite and carries it out. Each entry pairs the record as shown with the
 * record as wanted, so the store can write just the differences. placePlanItem checks the rights,
 * sees whether the target day is shown and hands out sort keys; AssemblyPlanPlacementWriter then
 * saves and updates the controller's lists. The entry points return false when they refuse, true
 * when the plan is as wanted, and throw when the save fails.
 */
#include "features/assembly_plan/services/assembly_plan_placement_ops.h"

#include "core/utils/caught.h"
#include "features/assembly_plan/controllers/assembly_plan_controller.h"
#include "features/assembly_plan/repositories/assembly_reservation_repository.h"
#include "features/assembly_plan/utils/assembly_plan_grouping.h"
#include "features/assembly_plan/utils/assembly_plan_policy.h"
#include "features/orders/domain/rules/order_assembly_occupancy.h"
#include "features/orders/domain/rules/order_logistics_policy.h"

#include <utility>

namespace features::assembly_plan {

namespace {

using orders::Order;
using orders::OrderAssemblyOccupancy;

// Timestamps count in microseconds, so 1 millisecond adds 1000.
cloud::Timestamp plusMilliseconds(const cloud::Timestamp &instant, qint64 milliseconds)
{
    return cloud::Timestamp::fromMicrosecondsSinceEpoch(instant.microsecondsSinceEpoch() + milliseconds * 1000);
}

// What was dropped, read out of the payload.
struct DroppedItem {
    // An item returned by resolvePayload has exactly one of these two set. placePlanItem relies on
    // it and reads the reservation whenever there is no order.
    std::optional<Order> order;
    std::optional<AssemblyReservation> reservation;
    // The day the item was picked up from.
    std::optional<QString> sourceDateKey;
};

std::optional<DroppedItem> resolvePayload(const AssemblyPlanOrderDrag::Payload &payload)
{
    DroppedItem item;
    if (const auto *drag = std::get_if<AssemblyPlanOrderDrag>(&payload)) {
        item.order = drag->order;
        // An empty key is left unset here, so the order's anchor day is used further down.
        if (!drag->sourceDateKey.isEmpty())
            item.sourceDateKey = drag->sourceDateKey;
    } else if (const auto *order = std::get_if<Order>(&payload)) {
        item.order = *order;
    } else if (const auto *orderItem = std::get_if<AssemblyPlanOrderItem>(&payload)) {
        item.order = orderItem->order();
    } else if (const auto *reservationItem = std::get_if<AssemblyPlanReservationItem>(&payload)) {
        // A reservation occupies one day, which is its source. It returns here because the
        // fallback below reads the order, which is not set.
        item.reservation = reservationItem->reservation();
        item.sourceDateKey = item.reservation->reservationDate;
        return item;
    } else {
        return std::nullopt;
    }
    // The source can stay empty after this, when the order has no anchor day; shiftedOccupancy
    // copes with that.
    if (!item.sourceDateKey)
        item.sourceDateKey = OrderAssemblyOccupancy::anchorDateKey(*item.order);
    return item;
}

AssemblyReservation placedReservation(const AssemblyReservation &reservation, const QString &dateKey, const cloud::Timestamp &sortAt,
                                      const cloud::Timestamp &now)
{
    AssemblyReservation placed = reservation;
    placed.reservationDate = dateKey;
    placed.sortAt = sortAt;
    placed.updatedAt = now;
    return placed;
}

// Replaces the first entry with the same id at its place in the list. An entry the list lacks is
// appended, as when an item was dragged in that the controller had not loaded.
template <class T>
void replaceOrAppend(QList<T> &list, const T &entry)
{
    for (T &existing : list) {
        if (existing.id == entry.id) {
            existing = entry;
            return;
        }
    }
    list.append(entry);
}

} // namespace

// The one way the plan's placements are stored and shown: one write of every change, then the
// changes applied by id to the controller's lists at once. When a watch delivered a list during
// the write, that list already holds this write or a later one (another computer's reorder of the
// same day, say), and the watch brings the stored state in any case: applying this write's
// changes over it could leave a computer showing an order the store no longer has. A failure, or
// a sign-out during the write, leaves the lists alone.
class AssemblyPlanPlacementWriter {
public:
    static QCoro::Task<void> write(AssemblyPlanController &controller, AssemblyPlanPlacementWrite placement)
    {
        controller.setBusy(true);
        // Taken before the write starts and compared after it. A difference in either number means
        // the list was replaced or delivered anew meanwhile, so it is left as it is.
        const int ordersGeneration = controller.ordersGeneration_;
        const int reservationsGeneration = controller.reservationsGeneration_;
        const quint64 ordersDeliveries = controller.ordersDeliveries_;
        const quint64 reservationsDeliveries = controller.reservationsDeliveries_;
        // The failure comes back as a value, so the busy state can be cleared before the exception
        // goes on to the caller. The placement is passed as a copy because its changes are needed
        // again after the wait.
        QCoro::Task<core::Caught<void>> saving = core::caught(controller.environment_.reservationStore().savePlacement(placement));
        const core::Caught<void> saved = co_await std::move(saving);
        if (saved.error) {
            controller.setBusy(false);
            std::rethrow_exception(saved.error);
        }
        // Orders and reservations are checked apart: a delivery of orders during the write does
        // not keep the reservations from being updated, and the other way round.
        if (controller.ordersGeneration_ == ordersGeneration && controller.ordersDeliveries_ == ordersDeliveries) {
            QList<Order> orders = controller.orders_;
            for (const AssemblyPlanPlacementWrite::OrderChange &change : placement.orders)
                replaceOrAppend(orders, change.after);
            controller.setOrders(controller.visibleOrders(orders));
        }
        if (controller.reservationsGeneration_ == reservationsGeneration && controller.reservationsDeliveries_ == reservationsDeliveries) {
            QList<AssemblyReservation> reservations = controller.reservations_;
            for (const AssemblyPlanPlacementWrite::ReservationChange &change : placement.reservations)
                replaceOrAppend(reservations, change.after);
            controller.setReservations(std::move(reservations));
        }
        // Runs after both lists are settled, and also when neither was touched, before the plan
        // stops being busy.
        controller.rebuildGroups();
        controller.setBusy(false);
    }
};

Order AssemblyPlanPlacementOps::shiftedOccupancy(const cloud::Timestamp &assignedAt, const std::optional<QString> &assignedByUserId,
                                                 const Order &order, const cloud::Timestamp &sortAt,
                                                 const std::optional<QString> &sourceDateKey, const QString &targetDateKey)
{
    const QStringList current = OrderAssemblyOccupancy::dateKeys(order);
    // An order without days gets just the target day. The emptiness test also guards
    // current.first(), which stands in for a missing source day and needs at least one entry.
    const QStringList keys = current.isEmpty()
                                 ? QStringList{targetDateKey}
                                 : OrderAssemblyOccupancy::shiftKeys(current, sourceDateKey.value_or(current.first()), targetDateKey);
    return OrderAssemblyOccupancy::applyDateKeys(order, keys, assignedAt, assignedByUserId, sortAt);
}

// Gives a sort key that puts an item behind everything the controller knows on that day, orders
// and reservations alike. Days or items that are not loaded cannot be taken into account.
cloud::Timestamp AssemblyPlanPlacementOps::appendSortAtForDate(const AssemblyPlanController &controller, const QString &dateKey,
                                                               const cloud::Timestamp &fallback)
{
    std::optional<cloud::Timestamp> latest;
    // Keeps the later of two instants and passes over an empty candidate, so an order with neither
    // a sort key nor an assignment time has no influence.
    const auto consider = [&latest](const std::optional<cloud::Timestamp> &candidate) {
        if (candidate && (!latest || *candidate > *latest))
            latest = candidate;
    };
    for (const Order &order : controller.orders()) {
        if (!OrderAssemblyOccupancy::dateKeys(order).contains(dateKey))
            continue;
        consider(order.assemblyPlanSortAt ? order.assemblyPlanSortAt : order.plannedAssemblyDateAssignedAt);
    }
    for (const AssemblyReservation &reservation : controller.reservations()) {
        if (reservation.reservationDate == dateKey)
            consider(reservation.sortAt.value_or(reservation.createdAt));
    }
    // With keys at 10:00:00.000 and 10:00:00.005 on the day, the result is 10:00:00.006. With
    // none, the caller's fallback is used.
    return latest ? plusMilliseconds(*latest, 1) : fallback;
}

// The group's size is the index just past its last item. For a day that is not shown 0 is
// returned, which does no harm because placePlanItem does not use the index there.
qsizetype AssemblyPlanPlacementOps::dayAppendIndex(const AssemblyPlanController &controller, const QString &dateKey)
{
    for (const AssemblyPlanDayGroup &group : controller.dayGroups()) {
        if (group.dateKey == dateKey)
            return group.items.size();
    }
    return 0;
}

// Returns false without writing when the payload is unknown, the order is completed or the user
// lacks the right. True also covers a drop that changes nothing.
QCoro::Task<bool> AssemblyPlanPlacementOps::placePlanItem(AssemblyPlanController &controller, AssemblyPlanOrderDrag::Payload payload,
                                                          QString targetDateKey, qsizetype targetIndex)
{
    // The rights of whoever is signed in now, never a copy taken earlier.
    const std::optional<auth::AppUser> user = controller.environment().currentUser();
    if (!AssemblyPlanPolicy::canWriteReservations(user))
        co_return false;
    const std::optional<DroppedItem> dropped = resolvePayload(payload);
    if (!dropped)
        co_return false;
    if (dropped->order && AssemblyPlanOrderDrag::isCompletedOrder(payload))
        co_return false;
    const std::optional<AssemblyPlanItem> item = dropped->order ? std::optional<AssemblyPlanItem>(AssemblyPlanOrderItem(*dropped->order))
                                                                : std::optional<AssemblyPlanItem>(AssemblyPlanReservationItem(*dropped->reservation));
    // The test for existing days matters because moveOrderToDate names the target as the source of
    // an undated order; without it such an order would pass as already there and get no date. For
    // a reservation this is false, so the two shortcuts below do not apply to it.
    const bool sameDay = dropped->order && !OrderAssemblyOccupancy::dateKeys(*dropped->order).isEmpty()
                         && dropped->sourceDateKey == targetDateKey;
    // Reordering within a day needs only the right checked above; bringing an order to another day
    // also needs the right to set its assembly date.
    if (dropped->order && !sameDay && !orders::OrderLogisticsPolicy::canSetAssemblyDate(*dropped->order, user))
        co_return false;
    const std::optional<QString> ownerId = controller.environment().ownerId(user);

    const AssemblyPlanDayGroup *group = nullptr;
    for (const AssemblyPlanDayGroup &candidate : controller.dayGroups()) {
        if (candidate.dateKey == targetDateKey)
            group = &candidate;
    }
    const cloud::Timestamp now = controller.now();
    AssemblyPlanPlacementWrite placement;
    if (!group) {
        // A day outside the shown period: only the moved item, after the day's last known one.
        if (sameDay)
            co_return true;
        // The day's other items are not at hand to be renumbered, so the moved one gets a key
        // after the known ones, or the current time if there are none.
        const cloud::Timestamp sortAt = appendSortAtForDate(controller, targetDateKey, now);
        if (dropped->order) {
            placement.orders.append({*dropped->order, shiftedOccupancy(now, ownerId, *dropped->order, sortAt, dropped->sourceDateKey,
                                                                       targetDateKey)});
        } else {
            placement.reservations.append({*dropped->reservation, placedReservation(*dropped->reservation, targetDateKey, sortAt, now)});
        }
        QCoro::Task<void> writing = AssemblyPlanPlacementWriter::write(controller, std::move(placement));
        co_await std::move(writing);
        co_return true;
    }

    const QList<AssemblyPlanItem> items = group->items;
    const QList<AssemblyPlanItem> placed = AssemblyPlanReorder::placeItem(*item, items, targetIndex);
    // An order put back where it was costs no write. An item from another day goes on, since its
    // date changes whatever its position.
    if (sameDay && AssemblyPlanReorder::sameOrder(items, placed))
        co_return true;
    // Every item of the day gets a sort key a millisecond after the one before, so the stored
    // order is exactly the shown order and no two keys tie.
    for (qsizetype i = 0; i < placed.size(); ++i) {
        // Three items placed at 12:00:00.000 get the keys .000, .001 and .002. The whole day is
        // renumbered, so the placement has a change for each of its items.
        const cloud::Timestamp sortAt = plusMilliseconds(now, i);
        if (const AssemblyPlanOrderItem *orderItem = placed.at(i).orderItem()) {
            const Order &order = orderItem->order();
            Order updated = order;
            // Only the order that came from another day has its days shifted. Its neighbours, and
            // an order moved within its day, keep their days and get a new sort key alone.
            if (!sameDay && dropped->order && order.id == dropped->order->id) {
                updated = shiftedOccupancy(now, ownerId, order, sortAt, dropped->sourceDateKey, targetDateKey);
            } else {
                orders::OrderCopyWith sorted;
                sorted.assemblyPlanSortAt = sortAt;
                updated = order.copyWith(sorted);
            }
            placement.orders.append({order, updated});
        } else if (const AssemblyPlanReservationItem *reservationItem = placed.at(i).reservationItem()) {
            const AssemblyReservation &reservation = reservationItem->reservation();
            // For reservations already on the day the date stays the same; the dropped one takes
            // the target day here.
            placement.reservations.append({reservation, placedReservation(reservation, targetDateKey, sortAt, now)});
        }
    }
    QCoro::Task<void> writing = AssemblyPlanPlacementWriter::write(controller, std::move(placement));
    co_await std::move(writing);
    co_return true;
}

QCoro::Task<bool> AssemblyPlanPlacementOps::moveOrderToDate(AssemblyPlanController &controller, Order order, QString targetDateKey)
{
    // Read before the order is moved into the payload below. An undated order takes the target as
    // its source.
    const QString source = OrderAssemblyOccupancy::anchorDateKey(order).value_or(targetDateKey);
    const qsizetype index = dayAppendIndex(controller, targetDateKey);
    QCoro::Task<bool> placing = placePlanItem(controller, AssemblyPlanOrderDrag{std::move(order), source}, targetDateKey, index);
    const bool placed = co_await std::move(placing);
    co_return placed;
}

// Sets the days picked for one order directly, without renumbering the other items of those days.
QCoro::Task<bool> AssemblyPlanPlacementOps::setOrderAssemblyOccupancy(AssemblyPlanController &controller, Order order, QStringList pickedKeys)
{
    const std::optional<auth::AppUser> user = controller.environment().currentUser();
    if (!orders::OrderLogisticsPolicy::canSetAssemblyDate(order, user))
        co_return false;
    const QStringList keys = OrderAssemblyOccupancy::clampPickerKeys(OrderAssemblyOccupancy::dateKeys(order), pickedKeys);
    // An empty result is refused, so an order cannot be left without days this way.
    if (keys.isEmpty())
        co_return false;
    const cloud::Timestamp now = controller.now();
    // An existing sort key is kept, so changing the days does not by itself give the order a new
    // rank; an order without one gets the current time.
    const Order updated = OrderAssemblyOccupancy::applyDateKeys(order, keys, now, controller.environment().ownerId(user),
                                                                order.assemblyPlanSortAt.value_or(now));
    AssemblyPlanPlacementWrite placement;
    placement.orders.append({order, updated});
    QCoro::Task<void> writing = AssemblyPlanPlacementWriter::write(controller, std::move(placement));
    co_await std::move(writing);
    co_return true;
}

} // namespace features::assembly_plan
