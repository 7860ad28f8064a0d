/*
 * Puts orders in display order, newest creation first, with listedBefore() deciding each pair and
 * sortOrdersForDisplay() applying it.
 */
#include "features/orders/list/order_list_sort.h"
#include "features/features_namespace.h"

#include <algorithm>
#include <vector>

namespace features::orders {

QList<Order> OrderListSort::sortOrdersForDisplay(QList<Order> orders)
{
    // An order is a large record: the sort moves pointers, and each order is moved once, into its
    // place.
    std::vector<Order *> byDisplay;
    byDisplay.reserve(size_t(orders.size()));
    for (Order &order : orders)
        byDisplay.push_back(&order);
    // Stable, so orders that tie on every key keep their incoming order.
    std::stable_sort(byDisplay.begin(), byDisplay.end(), [](const Order *left, const Order *right) { return listedBefore(*left, *right); });
    QList<Order> sorted;
    sorted.reserve(orders.size());
    // Moving starts only after the sort, because the comparison reads fields that a move may
    // empty.
    for (Order *order : byDisplay)
        sorted.append(std::move(*order));
    return sorted;
}

bool OrderListSort::listedBefore(const Order &a, const Order &b)
{
    if (a.createdAt != b.createdAt)
        return a.createdAt > b.createdAt;
    // Past this test both orders have a number or neither does, so checking one is enough below.
    if (a.workOrderNumber.has_value() != b.workOrderNumber.has_value())
        return a.workOrderNumber.has_value();
    if (a.workOrderNumber) {
        if (*a.workOrderNumber != *b.workOrderNumber)
            return *a.workOrderNumber > *b.workOrderNumber;
        // With number 12 on both, unit 2 is listed before unit 1.
        return a.sourceOfferUnitIndex > b.sourceOfferUnitIndex;
    }
    return a.id.compare(b.id) > 0;
}

} // namespace features::orders
