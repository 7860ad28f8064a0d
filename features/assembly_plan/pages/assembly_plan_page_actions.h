#pragma once

#include "features/assembly_plan/domain/assembly_reservation.h"
#include "features/features_namespace.h"
#include "features/orders/domain/order.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace features::assembly_plan {

class AssemblyPlanController;

// What a tap on a day or on a reservation of the plan opens, and where its answer goes. Every
// flow completes when it has ended; after each sheet it goes on only while `context` is alive.
// A write that fails tells the user that nothing was saved.
class AssemblyPlanPageActions {
public:
    // Adds a reservation to the day `dateKey`, or gives an unscheduled order that day.
    static QCoro::Task<void> createReservation(QWidget *context, AssemblyPlanController &controller, QString dateKey);
    // The actions of a reservation tile (or of a closed day's summary). A reservation linked to an
    // order of the plan opens that order's dialog instead.
    static QCoro::Task<void> openReservationActions(bool mayWrite, QWidget *context, AssemblyPlanController &controller,
                                                    AssemblyReservation reservation);

private:
    static QCoro::Task<void> editReservation(QWidget *context, AssemblyPlanController &controller, AssemblyReservation reservation);
    static QCoro::Task<void> linkOrder(QWidget *context, AssemblyPlanController &controller, AssemblyReservation reservation);
};

// What a tap on an order of the plan opens. Rights are those of the signed-in user at the tap.
class AssemblyPlanPageOrderActions {
public:
    static QCoro::Task<void> openOrderActions(QWidget *context, AssemblyPlanController &controller, orders::Order order);
    // Open the order or cancel, for a user who may open it; nothing for anyone else.
    static QCoro::Task<void> showLinkedOrderDialog(QWidget *context, AssemblyPlanController &controller,
                                                   orders::Order order);
};

} // namespace features::assembly_plan
