#pragma once

#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"
#include "features/orders/domain/order.h"

namespace features::orders {

// The record-access rules of offers, applied to an order: who sees it beyond its maker and who may
// change that list. The offers' own policy cannot name the order record, which lives here.
class OrderRecordAccessPolicy {
public:
    // A viewer of every record, the order's creator, or a user named in its access list.
    static bool hasOrderAccess(const Order &order, const auth::AppUser &user);
    // The root user, a manager, or the order's creator.
    static bool canManageOrderAccess(const Order &order, const auth::AppUser &user);
};

} // namespace features::orders
