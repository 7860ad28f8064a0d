#pragma once

#include "features/features_namespace.h"
#include "features/orders/domain/order_list_status_filter.h"
#include "features/orders/list/widgets/orders_toolbar_trigger.h"

#include <functional>

namespace features::orders {

// The orders toolbar's status filter: shows the selection's summary and opens the filter sheet,
// whose every tap goes to `onChanged` at once.
class OrdersVyrelStatusFilter : public OrdersToolbarTrigger {
    Q_OBJECT

public:
    using OnChanged = std::function<void(const OrderListStatusFilterSelection &)>;

    OrdersVyrelStatusFilter(OrderListStatusFilterSelection selection, OnChanged onChanged, QWidget *parent = nullptr);

    void setSelection(const OrderListStatusFilterSelection &selection);
    const OrderListStatusFilterSelection &selection() const { return selection_; }

private:
    void openSheet();

    OrderListStatusFilterSelection selection_;
    OnChanged onChanged_;
};

} // namespace features::orders
