/*
 * Turns drag data back into an order or reservation and reads the origin day and id from the
 * result. The drag data carries only a kind, an id and a source day; the object itself is looked
 * up through the day context when resolve() runs. The other two functions work on the payload
 * alone, testing its possible types in turn.
 */
#include "features/assembly_plan/widgets/assembly_plan_day_context.h"

#include "features/assembly_plan/widgets/assembly_plan_drag_mime.h"
#include "features/orders/domain/rules/order_assembly_occupancy.h"

namespace features::assembly_plan {

AssemblyPlanOrderDrag::Payload AssemblyPlanDropPayload::resolve(const QMimeData *data,
                                                               const AssemblyPlanDayContext &context)
{
    const std::optional<AssemblyPlanDragMime> mime = AssemblyPlanDragMime::fromMimeData(data);
    // Unreadable data, an unset lookup and an id that is no longer found all end in the same empty
    // payload, so the caller has one case to refuse.
    if (!mime)
        return std::monostate();
    if (mime->kind == AssemblyPlanDragMime::Kind::order) {
        std::optional<orders::Order> order = context.orderById ? context.orderById(mime->id) : std::nullopt;
        if (!order)
            return std::monostate();
        // The source day travels with the order because a multi-day order has a tile on several
        // days and cannot tell which one was picked up.
        return AssemblyPlanOrderDrag{std::move(*order), mime->sourceDateKey};
    }
    std::optional<AssemblyReservation> reservation = context.reservationById ? context.reservationById(mime->id) : std::nullopt;
    if (!reservation)
        return std::monostate();
    return AssemblyPlanReservationItem(std::move(*reservation));
}

std::optional<QString> AssemblyPlanDropPayload::sourceDateKey(const AssemblyPlanOrderDrag::Payload &payload)
{
    if (const auto *drag = std::get_if<AssemblyPlanOrderDrag>(&payload)) {
        // An order that starts on Monday but is dragged by its Wednesday tile gives Wednesday;
        // without a recorded day it gives Monday, its anchor day.
        if (!drag->sourceDateKey.isEmpty())
            return drag->sourceDateKey;
        return orders::OrderAssemblyOccupancy::anchorDateKey(drag->order);
    }
    if (const auto *order = std::get_if<orders::Order>(&payload))
        return orders::OrderAssemblyOccupancy::anchorDateKey(*order);
    if (const auto *item = std::get_if<AssemblyPlanOrderItem>(&payload))
        return orders::OrderAssemblyOccupancy::anchorDateKey(item->order());
    // A reservation has a single date, so no separate source day is needed.
    if (const auto *item = std::get_if<AssemblyPlanReservationItem>(&payload))
        return item->reservation().reservationDate;
    return std::nullopt;
}

std::optional<QString> AssemblyPlanDropPayload::draggedId(const AssemblyPlanOrderDrag::Payload &payload)
{
    if (const auto *drag = std::get_if<AssemblyPlanOrderDrag>(&payload))
        return drag->order.id;
    if (const auto *order = std::get_if<orders::Order>(&payload))
        return order->id;
    if (const auto *item = std::get_if<AssemblyPlanReservationItem>(&payload))
        return item->reservation().id;
    return std::nullopt;
}

} // namespace features::assembly_plan
