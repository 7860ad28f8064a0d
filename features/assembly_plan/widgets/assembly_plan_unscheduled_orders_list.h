#pragma once

#include "features/features_namespace.h"
#include "features/orders/domain/order.h"

#include <QList>
#include <QWidget>

#include <functional>

namespace features::assembly_plan {

// The orders the reservation form offers for the day, in the order given; a tap picks one. It
// does not scroll by itself: the sheet around it does.
class AssemblyPlanUnscheduledOrdersList : public QWidget {
    Q_OBJECT

public:
    AssemblyPlanUnscheduledOrdersList(QList<orders::Order> orders, std::function<void(const orders::Order &)> onSelect,
                                      QWidget *parent = nullptr);
};

} // namespace features::assembly_plan
