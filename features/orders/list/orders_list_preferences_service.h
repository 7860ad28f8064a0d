#pragma once

#include "features/features_namespace.h"
#include "features/orders/domain/order_list_status_filter.h"

#include <QCoroTask>

#include <optional>

namespace features::orders {

// The orders list's remembered status filter: one value per device. Failures never reach the
// caller; they are written to the debug log and a failed load reads as nothing stored.
class OrdersListPreferencesService {
public:
    static OrdersListPreferencesService &instance();

    QCoro::Task<std::optional<OrderListStatusFilterSelection>> loadStatusFilterSelection();
    QCoro::Task<void> saveStatusFilterSelection(OrderListStatusFilterSelection selection);

private:
    OrdersListPreferencesService() = default;
};

} // namespace features::orders
