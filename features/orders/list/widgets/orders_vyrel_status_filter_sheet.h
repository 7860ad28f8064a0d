#pragma once

#include "features/features_namespace.h"
#include "features/orders/domain/order_list_status_filter.h"

#include <QFuture>
#include <QList>
#include <QWidget>

#include <functional>

namespace common { class AppEnumPickerOptionItem; }

namespace features::orders {

// The status filter sheet's content: the title, the six choices and "done". Every tap toggles
// its choice, redraws the marks and hands the new selection on at once, so the list behind the
// sheet follows while it is open; "done" only closes.
class OrdersVyrelStatusFilterSheet : public QWidget {
    Q_OBJECT

public:
    using OnChanged = std::function<void(const OrderListStatusFilterSelection &)>;

    OrdersVyrelStatusFilterSheet(OrderListStatusFilterSelection selection, OnChanged onChanged, QWidget *parent = nullptr);

    const OrderListStatusFilterSelection &selection() const { return selection_; }
    // The row of a choice, `all` first.
    AppEnumPickerOptionItem *option(OrderListStatusFilter filter) const;

private:
    void toggle(OrderListStatusFilter filter);
    void updateMarks();

    OrderListStatusFilterSelection selection_;
    OnChanged onChanged_;
    QList<AppEnumPickerOptionItem *> options_;
};

// Opens the filter sheet over `context` (at the side in landscape); completes when it closes.
QFuture<void> showOrdersVyrelStatusFilterSheet(QWidget *context, OrdersVyrelStatusFilterSheet::OnChanged onChanged,
                                               OrderListStatusFilterSelection selection);

} // namespace features::orders
