#pragma once

#include "features/features_namespace.h"
#include "features/orders/list/widgets/orders_toolbar_trigger.h"

#include <QCoroTask>

#include <functional>

namespace features::orders {

// The orders toolbar's link to the assembly plan screen, drawn as a filter trigger.
class OrdersAssemblyPlanToolbarLink : public OrdersToolbarTrigger {
    Q_OBJECT

public:
    // Pushes the assembly plan screen over `context` and completes when it closes.
    using Opener = std::function<QCoro::Task<void>(QWidget *context)>;

    explicit OrdersAssemblyPlanToolbarLink(QWidget *parent = nullptr);

    // The application installs the screen; without one the link opens a page that only names it.
    static void setOpener(Opener opener);
};

} // namespace features::orders
