#pragma once

#include "features/features_namespace.h"
#include "features/orders/models/order.h"

#include <QString>

#include <functional>

class QWidget;

namespace features::assembly_plan {

// The orders list's volume and work-order badges, drawn on the plan's order rows. They are the
// orders screens' own pieces, so the application hands them over here at start-up; until then a
// plain text stands in.
class AssemblyPlanOrderBadges {
public:
    struct Factories {
        // The volume figure over "m³".
        std::function<QWidget *(const QString &volumeText)> volume;
        // The compact work-order badge; null for an order without a number.
        std::function<QWidget *(const orders::Order &order)> workOrder;
    };

    static void install(Factories factories);
    static QWidget *volume(const QString &volumeText);
    static QWidget *workOrder(const orders::Order &order);
};

} // namespace features::assembly_plan
