#pragma once

#include "cloud/documents/timestamp.h"
#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"
#include "features/orders/domain/order.h"
#include "features/orders/domain/rules/order_lifecycle_changes.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace features::orders {

class OrderDetailController;

// Cancel, reactivate, hold, release and the planned assembly days of one open order. Each
// operation returns none and changes nothing when its policy does not hold for the signed-in
// user on the order the screen shows; otherwise it runs once more against the order as stored,
// in one transaction that writes only its own fields (OrderStaleStateError when the stored order
// no longer allows it).
// The changes themselves are those of OrderLifecycleChanges, which the back end's rules share.
class OrderDetailLifecycleOps : public OrderLifecycleChanges {
public:
    static QCoro::Task<std::optional<Order>> cancelOrder(OrderDetailController &controller);
    // Also refused with OrderSourceUnitTakenException while another order that is not cancelled
    // holds the same unit of the same offer.
    static QCoro::Task<std::optional<Order>> reactivateOrder(OrderDetailController &controller);
    static QCoro::Task<std::optional<Order>> setOnHold(OrderDetailController &controller, std::optional<QString> notes,
                                                       OrderHoldReason reason);
    static QCoro::Task<std::optional<Order>> clearOnHold(OrderDetailController &controller);
    // The order's days moved as a block so that the first lands on the Istanbul day of `date`,
    // or that day alone for an order without days.
    static QCoro::Task<std::optional<Order>> setPlannedAssemblyDate(OrderDetailController &controller, cloud::Timestamp date);
    static QCoro::Task<std::optional<Order>> clearPlannedAssemblyDate(OrderDetailController &controller);

};

} // namespace features::orders
