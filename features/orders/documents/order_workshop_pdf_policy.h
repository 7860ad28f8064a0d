#pragma once

#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"
#include "features/orders/domain/order.h"

#include <optional>

namespace features::orders {

// The workshop's work order: an approved order with its number, for anyone who may see the order.
class OrderWorkshopPdfPolicy {
public:
    static bool canGenerateWorkshopPdf(const Order &order, const std::optional<auth::AppUser> &user);
};

} // namespace features::orders
