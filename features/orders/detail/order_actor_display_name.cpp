/*
 * Looks a user id up in the given list and returns the trimmed name. The first user with that id
 * decides: a blank name gives "-" at once, without searching on.
 */
#include "features/orders/detail/order_actor_display_name.h"

namespace features::orders {

QString resolveOrderActorDisplayName(const std::optional<QString> &userId, const QList<auth::AppUser> &users)
{
    const QString unknown = QStringLiteral("-");
    if (!userId || userId->isEmpty())
        return unknown;
    for (const auth::AppUser &user : users) {
        if (user.id() != *userId)
            continue;
        const QString name = user.name().trimmed();
        return name.isEmpty() ? unknown : name;
    }
    return unknown;
}

QString resolveOrderCreatedByName(const Order &order, const QList<auth::AppUser> &users)
{
    return resolveOrderActorDisplayName(order.createdByUserId, users);
}

} // namespace features::orders
