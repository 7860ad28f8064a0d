#pragma once

#include "features/features_namespace.h"
#include "features/orders/models/order.h"

#include <QString>

namespace features::orders {

// The orders list's search: the folded query (case and every form of the letter i) found in the
// customer, city, contact, phone, offer number, material, notes or the work-order number and its
// label; a query with digits also finds a text whose digits contain them, so "532 555" finds
// "+905325551234".
class OrderSearchFilter {
public:
    static bool matches(const Order &order, const QString &query);
};

} // namespace features::orders
