#pragma once

#include "features/features_namespace.h"
#include "features/orders/domain/order.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

namespace common {
class VyrelDialogRoute;
}

namespace features::assembly_plan {

class AssemblyPlanController;

// The buttons of an order's actions dialog: open it, set or change its day, spread it over
// several days, clear its day. While a change runs the whole body takes no input; a refused
// change leaves the dialog open, a done one closes it.
class OrderActionsDialogBody : public QWidget {
    Q_OBJECT

public:
    struct Rights {
        bool mayOpen = false;
        bool maySet = false;
        bool mayClear = false;
    };

    OrderActionsDialogBody(orders::Order order, Rights rights, AssemblyPlanController &controller, QWidget *pageContext,
                           VyrelDialogRoute *route, QWidget *parent = nullptr);

    bool isBusy() const { return busy_; }

    static QString dateActionKey(const orders::Order &order);
    static QString daysActionKey(const orders::Order &order);

private:
    QCoro::Task<void> pickDate();
    QCoro::Task<void> spreadAcrossDays();
    QCoro::Task<void> clearDate();
    QCoro::Task<void> runChange(QCoro::Task<bool> change);
    void setBusy(bool busy);

    orders::Order order_;
    Rights rights_;
    AssemblyPlanController &controller_;
    QPointer<QWidget> pageContext_;
    VyrelDialogRoute *route_;
    bool busy_ = false;
};

} // namespace features::assembly_plan
