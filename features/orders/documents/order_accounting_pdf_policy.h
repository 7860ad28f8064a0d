#pragma once

#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"
#include "features/orders/domain/order.h"

#include <optional>

namespace features::orders {

// The accounting PDF shows the financial record, so it follows the record's visibility.
class OrderAccountingPdfPolicy {
public:
    static bool canGenerateAccountingPdf(const Order &order, const std::optional<auth::AppUser> &user);
};

} // namespace features::orders
