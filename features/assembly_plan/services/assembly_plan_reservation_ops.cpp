/*
 * Writes reservations through the reservation store and ties them to orders. An operation checks
 * the user's rights before its write and answers none or false on refusal, while a store failure
 * leaves as an exception. The form goes one of three ways: a chosen order is moved through the
 * placement operations, otherwise a reservation is created or an existing one updated. Linking
 * makes two writes in a fixed order, first the order's day and then the reservation. The lookups
 * at the end read the orders the controller holds and turn to the order store where those are not
 * enough.
 */
#include "features/assembly_plan/services/assembly_plan_reservation_ops.h"

#include "core/utils/caught.h"
#include "features/assembly_plan/controllers/assembly_plan_controller.h"
#include "features/assembly_plan/repositories/assembly_reservation_repository.h"
#include "features/assembly_plan/services/assembly_plan_placement_ops.h"
#include "features/assembly_plan/utils/assembly_plan_policy.h"
#include "features/orders/detail/order_detail_controller.h"
#include "features/orders/store/order_repository.h"
#include "features/orders/detail/order_detail_lifecycle_ops.h"
#include "features/orders/domain/rules/assembly_plan_date_codec.h"
#include "features/orders/domain/rules/order_logistics_policy.h"

#include <QUuid>

#include <algorithm>
#include <functional>

#include <utility>

namespace features::assembly_plan {

using orders::Order;

namespace {

// Runs a store call with the plan busy, clearing it whatever the outcome.
QCoro::Task<void> whileBusy(std::function<void(bool)> setBusy, QCoro::Task<void> work)
{
    setBusy(true);
    // The failure is caught instead of left to fly, so that the line clearing busy is reached on
    // both outcomes. The exception is thrown again only after that.
    QCoro::Task<core::Caught<void>> running = core::caught(std::move(work));
    const core::Caught<void> outcome = co_await std::move(running);
    setBusy(false);
    if (outcome.error)
        std::rethrow_exception(outcome.error);
}

} // namespace

// Builds the reservation here and answers that same object once the store's write has finished.
// None means the user may not write reservations or has no owner id; a failed write throws and is
// never reported as none.
QCoro::Task<std::optional<AssemblyReservation>> AssemblyPlanReservationOps::createReservation(AssemblyPlanController &controller,
    std::optional<QString> customerName, QString dateKey, std::optional<QString> note, std::optional<QString> tankInfoText,
    AssemblyReservationType type)
{
    const std::optional<auth::AppUser> user = controller.environment().currentUser();
    if (!AssemblyPlanPolicy::canWriteReservations(user))
        co_return std::nullopt;
    // The owner id is stored as the reservation's creator, so an empty one is refused just like a
    // missing one, before anything is written.
    const std::optional<QString> ownerId = controller.environment().ownerId(user);
    if (!ownerId || ownerId->isEmpty())
        co_return std::nullopt;
    // The clock is read once, so a new reservation starts with createdAt, updatedAt and sortAt
    // equal.
    const cloud::Timestamp now = controller.now();
    AssemblyReservation reservation;
    // The id is made on this side, so the caller gets a complete reservation without reading it
    // back from the store.
    reservation.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    reservation.reservationDate = std::move(dateKey);
    reservation.type = type;
    reservation.customerName = std::move(customerName);
    reservation.note = std::move(note);
    reservation.tankInfoText = std::move(tankInfoText);
    reservation.createdByUserId = *ownerId;
    reservation.createdAt = now;
    reservation.updatedAt = now;
    reservation.sortAt = now;
    // The callback holds the controller by reference across the suspension, so the controller has
    // to outlive the awaited write.
    QCoro::Task<void> saving = whileBusy([&controller](bool busy) { controller.setBusy(busy); },
                                         controller.environment().reservationStore().saveReservation(reservation));
    co_await std::move(saving);
    co_return reservation;
}

// Hands both copies to the store, which needs `shown` to tell what the user changed, and answers
// the reservation the store gives back, not `edited`. None comes only from the rights check; a
// StaleCopyError passes through as an exception.
QCoro::Task<std::optional<AssemblyReservation>> AssemblyPlanReservationOps::updateReservation(AssemblyPlanController &controller,
                                                                                              AssemblyReservation shown,
                                                                                              AssemblyReservation edited)
{
    if (!AssemblyPlanPolicy::canWriteReservations(controller.environment().currentUser()))
        co_return std::nullopt;
    // Only `edited` gets the new time; `shown` must stay as the plan had it, since it is the base
    // of the comparison.
    edited.updatedAt = controller.now();
    std::optional<AssemblyReservation> stored;
    // whileBusy takes work without a result, so this inner coroutine puts the store's answer into
    // `stored` through a pointer. The pointer stays good because `stored` lives in the outer
    // coroutine, which waits for the work to end. The lambda captures nothing and gets all it
    // needs as parameters: captures belong to the lambda object, not to the coroutine's frame, and
    // could be gone after a suspension.
    const auto writing = [](AssemblyPlanController &controller, AssemblyReservation shown, AssemblyReservation edited,
                            std::optional<AssemblyReservation> *stored) -> QCoro::Task<void> {
        QCoro::Task<AssemblyReservation> updating =
            controller.environment().reservationStore().updateReservation(std::move(shown), std::move(edited));
        *stored = co_await std::move(updating);
    };
    QCoro::Task<void> saving = whileBusy([&controller](bool busy) { controller.setBusy(busy); },
                                         writing(controller, std::move(shown), std::move(edited), &stored));
    co_await std::move(saving);
    co_return stored;
}

// False comes only from the rights check. True means the store's delete ended without an
// exception.
QCoro::Task<bool> AssemblyPlanReservationOps::deleteReservation(AssemblyPlanController &controller, QString reservationId)
{
    if (!AssemblyPlanPolicy::canWriteReservations(controller.environment().currentUser()))
        co_return false;
    QCoro::Task<void> deleting = whileBusy([&controller](bool busy) { controller.setBusy(busy); },
                                           controller.environment().reservationStore().deleteReservation(std::move(reservationId)));
    co_await std::move(deleting);
    co_return true;
}

// Picks one of three actions by what the form holds, and answers true only when that action went
// through. Rights are not checked here; the called operations refuse by themselves, and their
// refusal becomes the false answer.
QCoro::Task<bool> AssemblyPlanReservationOps::persistReservationForm(AssemblyPlanController &controller, AssemblyReservationFormInput input)
{
    // A chosen order wins over all other input: the order is moved to the form's day, and the
    // type, the texts and an existing reservation are not looked at.
    if (input.selectedOrderId) {
        QCoro::Task<std::optional<Order>> resolving = resolveOrderById(controller, *input.selectedOrderId);
        const std::optional<Order> order = co_await std::move(resolving);
        // The order is neither on the plan nor given by the store, so there is nothing to move.
        if (!order)
            co_return false;
        QCoro::Task<bool> moving = AssemblyPlanPlacementOps::moveOrderToDate(controller, *order, input.dateKey);
        const bool moved = co_await std::move(moving);
        co_return moved;
    }
    // Creating and updating both need a type, so a form without one is refused before either.
    if (!input.type)
        co_return false;
    if (!input.existingReservation) {
        QCoro::Task<std::optional<AssemblyReservation>> creating =
            createReservation(controller, input.customerName, input.dateKey, input.note, input.tankInfoText, *input.type);
        const std::optional<AssemblyReservation> created = co_await std::move(creating);
        co_return created.has_value();
    }
    // The reservation keeps its day: the form edits what it says, the plan where it stands.
    AssemblyReservation edited = *input.existingReservation;
    edited.type = *input.type;
    edited.customerName = input.customerName;
    edited.note = input.note;
    edited.tankInfoText = input.tankInfoText;
    // Saving the texts of a reservation removes its link to an order. A link is set by
    // linkOrderToReservation, which also gives the order its day.
    edited.orderId.reset();
    // The untouched existing reservation goes along as the shown copy, so the store sees just the
    // differences the form made.
    QCoro::Task<std::optional<AssemblyReservation>> updating = updateReservation(controller, *input.existingReservation, std::move(edited));
    const std::optional<AssemblyReservation> updated = co_await std::move(updating);
    co_return updated.has_value();
}

// Gives the order the reservation's day and then writes the link. The reservation is touched only
// once the order has its day, so a refused or failed dating leaves it as it was.
QCoro::Task<bool> AssemblyPlanReservationOps::linkOrderToReservation(AssemblyPlanController &controller, Order order,
                                                                     AssemblyReservation reservation)
{
    if (!AssemblyPlanPolicy::canWriteReservations(controller.environment().currentUser()))
        co_return false;
    // Busy has to span the dating and the step to the second write, so it is set by hand here and
    // each early exit below clears it before leaving.
    controller.setBusy(true);
    // The order's lifecycle operations work on a detail controller, so one is made for this call.
    // It is a local of the coroutine and so lives until the dating has been awaited.
    orders::OrderDetailController detail(std::move(order), {}, controller.environment().orderDetail());
    QCoro::Task<core::Caught<std::optional<Order>>> dating = core::caught(orders::OrderDetailLifecycleOps::setPlannedAssemblyDate(
        detail, orders::AssemblyPlanDateCodec::storageUtcFromDateKey(reservation.reservationDate)));
    const core::Caught<std::optional<Order>> dated = co_await std::move(dating);
    if (dated.error) {
        controller.setBusy(false);
        std::rethrow_exception(dated.error);
    }
    // Two layers are read here: `dated.value` is the result of a call that did not throw, and the
    // optional inside it is empty when the dating was refused.
    if (!*dated.value) {
        controller.setBusy(false);
        co_return false;
    }
    const Order saved = **dated.value;
    // The plan gets the saved order before the second write starts, so it shows the new day
    // without a reload.
    controller.replaceOrder(saved);
    // A copy is changed, because the original is still needed as the shown side of the update. The
    // day and the note stay; the customer name and tank text are dropped, and the type becomes
    // placeholder even if it was a day block.
    AssemblyReservation linked = reservation;
    linked.orderId = saved.id;
    linked.type = AssemblyReservationType::placeholder;
    linked.customerName.reset();
    linked.tankInfoText.reset();
    QCoro::Task<core::Caught<std::optional<AssemblyReservation>>> updating =
        core::caught(updateReservation(controller, std::move(reservation), std::move(linked)));
    const core::Caught<std::optional<AssemblyReservation>> updated = co_await std::move(updating);
    controller.setBusy(false);
    if (updated.error)
        std::rethrow_exception(updated.error);
    co_return true;
}

// Takes the order off its day and puts the saved result back into the plan. Both the policy and
// the lifecycle operation can refuse, and either gives false. A reservation linked to the order is
// not changed here.
QCoro::Task<bool> AssemblyPlanReservationOps::clearOrderAssemblyDate(AssemblyPlanController &controller, Order order)
{
    if (!orders::OrderLogisticsPolicy::canClearAssemblyDate(order, controller.environment().currentUser()))
        co_return false;
    orders::OrderDetailController detail(std::move(order), {}, controller.environment().orderDetail());
    QCoro::Task<std::optional<Order>> clearing = orders::OrderDetailLifecycleOps::clearPlannedAssemblyDate(detail);
    const std::optional<Order> cleared = co_await std::move(clearing);
    if (!cleared)
        co_return false;
    controller.replaceOrder(*cleared);
    co_return true;
}

// Searches only the orders the controller holds, so none can also mean that the order exists but
// is not loaded. resolveOrderById covers that case.
std::optional<Order> AssemblyPlanReservationOps::orderById(const AssemblyPlanController &controller, const std::optional<QString> &orderId)
{
    if (!orderId)
        return std::nullopt;
    for (const Order &order : controller.orders()) {
        if (order.id == *orderId)
            return order;
    }
    return std::nullopt;
}

QCoro::Task<std::optional<Order>> AssemblyPlanReservationOps::resolveOrderById(AssemblyPlanController &controller, QString orderId)
{
    // A hit on the plan saves the store read and answers the plan's copy.
    if (std::optional<Order> known = orderById(controller, orderId))
        co_return known;
    QCoro::Task<std::optional<Order>> reading =
        controller.environment().orderStore().getOrderById(std::move(orderId), controller.environment().currentUser());
    const std::optional<Order> read = co_await std::move(reading);
    co_return read;
}

QList<Order> AssemblyPlanReservationOps::linkableOrders(const AssemblyPlanController &controller)
{
    QList<Order> linkable;
    for (const Order &order : controller.orders()) {
        if (isLinkableUnscheduledOrder(order))
            linkable.append(order);
    }
    return linkable;
}

// Starts from the plan's linkable orders, lays the store's over them, and adds the reservation's
// linked order last. The store is read only for a user who may write reservations.
QCoro::Task<QList<Order>> AssemblyPlanReservationOps::loadLinkableOrders(AssemblyPlanController &controller,
                                                                         std::optional<AssemblyReservation> reservation)
{
    QList<Order> collected = linkableOrders(controller);
    const std::optional<auth::AppUser> user = controller.environment().currentUser();
    if (user && AssemblyPlanPolicy::canWriteReservations(user)) {
        QCoro::Task<core::Caught<QList<Order>>> reading = core::caught(controller.environment().orderStore().getOrders(user));
        const core::Caught<QList<Order>> read = co_await std::move(reading);
        // Without the store's list the form offers what the plan holds.
        if (!read.error) {
            for (const Order &order : *read.value) {
                if (!isLinkableUnscheduledOrder(order))
                    continue;
                // The store's copy replaces the plan's at the same place, so no order is offered
                // twice. With A and B from the plan and B and C from the store, the result is A,
                // the store's B, then C.
                const auto existing = std::find_if(collected.begin(), collected.end(), [&order](const Order &o) { return o.id == order.id; });
                if (existing != collected.end())
                    *existing = order;
                else
                    collected.append(order);
            }
        }
    }
    co_return reservationFormOrdersFrom(controller, reservation, std::move(collected));
}

// An order that already has a day fails the linkable test, so the reservation's own order would be
// absent from the form without this step. It is appended only when the list lacks its id. If the
// plan does not hold it, the list is returned unchanged.
QList<Order> AssemblyPlanReservationOps::reservationFormOrdersFrom(const AssemblyPlanController &controller,
                                                                   const std::optional<AssemblyReservation> &reservation,
                                                                   QList<Order> orders)
{
    if (!reservation || !reservation->orderId)
        return orders;
    const std::optional<Order> linked = orderById(controller, reservation->orderId);
    if (!linked)
        return orders;
    const bool listed = std::any_of(orders.begin(), orders.end(), [&linked](const Order &order) { return order.id == linked->id; });
    if (!listed)
        orders.append(*linked);
    return orders;
}

// An order stops passing this test once it has a planned day, so a linked order is no longer
// offered for other placeholders.
bool AssemblyPlanReservationOps::isLinkableUnscheduledOrder(const Order &order)
{
    return order.status == orders::OrderStatus::approved && !order.plannedAssemblyDate;
}

} // namespace features::assembly_plan
