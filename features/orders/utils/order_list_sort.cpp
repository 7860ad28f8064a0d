/*
 * Sorts orders newest first, then breaks ties between equal creation times by work-order number
 * and unit index, or by id where there is no number, each descending.
 */
#include "features/orders/utils/order_list_sort.h"
#include "features/features_namespace.h"

#include <algorithm>

namespace features::orders {

QList<Order> OrderListSort::sortOrdersForDisplay(QList<Order> orders)
{
    std::stable_sort(orders.begin(), orders.end(), [](const Order &a, const Order &b) {
        if (a.createdAt != b.createdAt)
            return a.createdAt > b.createdAt;
        // Numbered orders go ahead of unnumbered ones. Settling this first also makes both numbers
        // safe to dereference below.
        if (a.workOrderNumber.has_value() != b.workOrderNumber.has_value())
            return a.workOrderNumber.has_value();
        if (a.workOrderNumber) {
            if (*a.workOrderNumber != *b.workOrderNumber)
                return *a.workOrderNumber > *b.workOrderNumber;
            return a.sourceOfferUnitIndex > b.sourceOfferUnitIndex;
        }
        return a.id.compare(b.id) > 0;
    });
    return orders;
}

} // namespace features::orders
