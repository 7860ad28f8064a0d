#pragma once

#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"
#include "features/orders/domain/order.h"

#include <optional>

namespace features::assembly_plan {

// Who may change the plan and open what it shows. Every test answers false without a user.
class AssemblyPlanPolicy {
public:
    // The root user, managers and order approvers. One right for creating, editing, deleting and
    // linking reservations and for every placement by drag-and-drop.
    static bool canWriteReservations(const std::optional<auth::AppUser> &user);
    // A finished order keeps its day, whoever drags it.
    static bool canDragOrder(const orders::Order &order, const std::optional<auth::AppUser> &user);
    static bool canOpenOrderDetail(const orders::Order &order, const std::optional<auth::AppUser> &user);
};

} // namespace features::assembly_plan
