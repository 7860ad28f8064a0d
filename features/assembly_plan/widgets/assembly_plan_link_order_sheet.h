#pragma once

#include "features/features_namespace.h"
#include "features/orders/domain/order.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <optional>

namespace features::assembly_plan {

// The orders a reservation may be linked to; a tap on one closes the sheet with it.
class AssemblyPlanLinkOrderSheet : public QWidget {
    Q_OBJECT

public:
    explicit AssemblyPlanLinkOrderSheet(QList<orders::Order> orders, QWidget *parent = nullptr);

    // How a volume reads on a row: one decimal and a point, whatever the language.
    static QString volumeText(double volume);

private:
    QList<orders::Order> orders_;
};

// Completes with the chosen order, or none when cancelled or dismissed.
QCoro::Task<std::optional<orders::Order>> showAssemblyPlanLinkOrderSheet(QWidget *context, QList<orders::Order> orders);

} // namespace features::assembly_plan
