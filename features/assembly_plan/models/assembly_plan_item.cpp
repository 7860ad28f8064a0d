/*
 * Answers questions about a plan item by looking at which kind its variant holds, an order or a
 * reservation. Each kind keeps a list and an index into it, so what is read here lives in that
 * list.
 */
#include "features/assembly_plan/models/assembly_plan_item.h"

#include "features/orders/domain/rules/order_production_stage_resolver.h"

namespace features::assembly_plan {

AssemblyPlanOrderItem::AssemblyPlanOrderItem(orders::Order order)
    : orders_{std::move(order)}
{
}

AssemblyPlanOrderItem::AssemblyPlanOrderItem(QList<orders::Order> orders, qsizetype index)
    : orders_(std::move(orders))
    , index_(index)
{
    // Checks the member because the parameter has already been moved from. Q_ASSERT is normally
    // compiled out of release builds, so the caller must pass a valid index.
    Q_ASSERT(index_ >= 0 && index_ < orders_.size());
}

AssemblyPlanReservationItem::AssemblyPlanReservationItem(AssemblyReservation reservation)
    : reservations_{std::move(reservation)}
{
}

AssemblyPlanReservationItem::AssemblyPlanReservationItem(QList<AssemblyReservation> reservations, qsizetype index)
    : reservations_(std::move(reservations))
    , index_(index)
{
    Q_ASSERT(index_ >= 0 && index_ < reservations_.size());
}

const QString &AssemblyPlanItem::id() const
{
    // The spelled-out reference return type matters: a deduced one would copy the string and leave
    // the caller a dangling reference.
    return std::visit([](const auto &item) -> const QString & { return item.id(); }, kind_);
}

bool AssemblyPlanItem::isDayBlock() const
{
    const auto *item = reservationItem();
    return item && item->reservation().type == AssemblyReservationType::dayBlock;
}

cloud::Timestamp AssemblyPlanItem::sortKey() const
{
    if (const auto *item = orderItem()) {
        const orders::Order &order = item->order();
        // Without a plan position, an order assigned on 5 March and created on 1 March sorts by 5
        // March.
        return order.assemblyPlanSortAt.value_or(order.plannedAssemblyDateAssignedAt.value_or(order.createdAt));
    }
    const AssemblyReservation &reservation = reservationItem()->reservation();
    return reservation.sortAt.value_or(reservation.createdAt);
}

bool AssemblyPlanOrderDrag::isCompletedOrder(const Payload &payload)
{
    const orders::Order *order = nullptr;
    if (const auto *drag = std::get_if<AssemblyPlanOrderDrag>(&payload))
        order = &drag->order;
    else if (const auto *bare = std::get_if<orders::Order>(&payload))
        order = bare;
    else if (const auto *item = std::get_if<AssemblyPlanOrderItem>(&payload))
        order = &item->order();
    return order && orders::OrderProductionStageResolver::isFullyCompleted(*order);
}

} // namespace features::assembly_plan
