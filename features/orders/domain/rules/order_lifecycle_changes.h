#pragma once

#include "cloud/documents/timestamp.h"
#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"
#include "features/orders/domain/order.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace features::orders {

// Cancel, reactivate, hold, release and the planned assembly days as changes on a given order
// and user: none when the policy or the order's state refuses. The screens' operations make them
// and the back end's rules judge a client's update with them, so the two can never disagree.
class OrderLifecycleChanges {
public:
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
