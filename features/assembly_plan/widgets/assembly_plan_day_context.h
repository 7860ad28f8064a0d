#pragma once

#include "features/assembly_plan/models/assembly_plan_item.h"
#include "features/assembly_plan/domain/assembly_reservation.h"
#include "features/features_namespace.h"
#include "features/orders/domain/order.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class QMimeData;

namespace features::assembly_plan {

// What a day section needs of the plan around it: the page wires each to the plan's controller
// and the page actions, so the sections only show a day and report what was done to it.
struct AssemblyPlanDayContext {
    std::function<void(const QString &dateKey)> addReservation;
    std::function<void(const AssemblyReservation &reservation)> openReservation;
    std::function<void(const orders::Order &order)> openOrder;
    // Places the dragged item on the day at the index; throws when the plan could not be saved.
    std::function<QCoro::Task<bool>(AssemblyPlanOrderDrag::Payload payload, QString dateKey, qsizetype index)> placeItem;
    std::function<std::optional<orders::Order>(const QString &orderId)> orderById;
    std::function<std::optional<AssemblyReservation>(const QString &reservationId)> reservationById;
    // Asked when a drag arrives and when it lands, not when the day was built: a right taken
    // away meanwhile, or an operation still running, refuses the drop.
    std::function<bool()> mayWrite;
    std::function<bool()> isBusy;
};

// The dragged thing as the drop targets read it: what it is, the day it comes from and its id.
class AssemblyPlanDropPayload {
public:
    static AssemblyPlanOrderDrag::Payload resolve(const QMimeData *data, const AssemblyPlanDayContext &context);
    // The day it was picked up from: a tile's own day, else the order's first day, else the
    // reservation's date.
    static std::optional<QString> sourceDateKey(const AssemblyPlanOrderDrag::Payload &payload);
    // None for an order item handed over without its drag (it has no place of its own to leave).
    static std::optional<QString> draggedId(const AssemblyPlanOrderDrag::Payload &payload);
};

} // namespace features::assembly_plan
