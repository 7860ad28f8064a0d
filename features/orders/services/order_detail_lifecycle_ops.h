#pragma once

#include "cloud/documents/timestamp.h"
#include "features/auth/models/app_user.h"
#include "features/features_namespace.h"
#include "features/orders/models/order.h"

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
//
// The `...ed` builders are the changes themselves, on a given order and user: none when the
// policy or the order's state refuses. The back end's rules judge a client's update with the
// same builders, so the two can never disagree.
class OrderDetailLifecycleOps {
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

    static std::optional<Order> cancelled(const Order &order, const auth::AppUser &user, const QString &ownerId,
                                          const cloud::Timestamp &now);
    static std::optional<Order> reactivated(const Order &order, const auth::AppUser &user, const QString &ownerId,
                                            const cloud::Timestamp &now);
    static std::optional<Order> held(const Order &order, const auth::AppUser &user, const QString &ownerId,
                                     const std::optional<QString> &notes, OrderHoldReason reason, const cloud::Timestamp &now);
    static std::optional<Order> released(const Order &order, const auth::AppUser &user);
    static std::optional<Order> dated(const Order &order, const auth::AppUser &user, const QString &ownerId,
                                      const cloud::Timestamp &date, const cloud::Timestamp &now);
    // The assembly days set to `keys` (the assembly plan's picker and drag), placed at `sortAt`.
    static std::optional<Order> datedOnKeys(const Order &order, const auth::AppUser &user, const QString &ownerId,
                                            const QStringList &keys, const cloud::Timestamp &now,
                                            const std::optional<cloud::Timestamp> &sortAt);
    static std::optional<Order> undated(const Order &order, const auth::AppUser &user);
    // Another order of `orders` that is not cancelled holds `order`'s unit of its offer.
    static bool unitHeldElsewhere(const Order &order, const QList<Order> &orders);
};

} // namespace features::orders
