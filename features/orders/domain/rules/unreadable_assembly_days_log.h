#pragma once

#include "features/features_namespace.h"
#include "features/orders/domain/order.h"

#include <QList>
#include <QSet>
#include <QString>

namespace features::orders {

// Tells the debug log of an order whose stored assembly days the plan's codec cannot read, once
// for each order and such days: the lists still show the order, with the days they can read
// (OrderAssemblyOccupancy::dateKeys), so nothing else would say why a day is missing.
class UnreadableAssemblyDaysLog {
public:
    void note(const QList<Order> &orders);

private:
    QSet<QString> told_;
};

} // namespace features::orders
