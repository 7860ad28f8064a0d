#pragma once

#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"
#include "features/orders/domain/order.h"

#include <QList>
#include <QString>

#include <optional>

namespace features::orders {

// The name of someone who acted on an order, from the firm's users; "-" when the id is missing
// or names nobody with a name (a user removed since, or users not loaded yet).
QString resolveOrderActorDisplayName(const std::optional<QString> &userId, const QList<auth::AppUser> &users);
QString resolveOrderCreatedByName(const Order &order, const QList<auth::AppUser> &users);

} // namespace features::orders
