#pragma once

#include "features/assembly_plan/domain/assembly_reservation.h"
#include "features/features_namespace.h"
#include "features/orders/domain/order.h"
#include "features/orders/store/order_watch.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <exception>
#include <functional>

namespace features::assembly_plan {

using ReservationWatch = orders::OrderWatch;

// What one placement on the plan changes: orders and reservations, each as it was read and as it
// is to become. Only the fields that differ are written.
struct AssemblyPlanPlacementWrite {
    struct OrderChange {
        orders::Order before;
        orders::Order after;
    };
    struct ReservationChange {
        AssemblyReservation before;
        AssemblyReservation after;
    };
    QList<OrderChange> orders;
    QList<ReservationChange> reservations;
};

// Where the plan's reservations live. Ranges run from one date key to another, both included,
// compared as text (keys are zero-filled, so text order is day order).
class AssemblyReservationRepository {
public:
    using ReservationsCallback = std::function<void(const QList<AssemblyReservation> &)>;
    // `ended` is true when the watch delivers nothing more.
    using ErrorCallback = std::function<void(std::exception_ptr error, bool ended)>;

    virtual ~AssemblyReservationRepository() = default;

    // Lists ordered by `reservationDate`.
    virtual ReservationWatch watchReservationsInRange(QString startKey, QString endKey, ReservationsCallback onReservations,
                                                      ErrorCallback onError = {}) = 0;
    // Creates a new reservation whole, by id.
    virtual QCoro::Task<void> saveReservation(AssemblyReservation reservation) = 0;
    // What changed from `shown` (the copy the plan showed) to `edited`, written over the stored
    // reservation only while the fields it changes still hold what the plan showed: another
    // computer's change meanwhile is never undone (core::StaleCopyError, nothing written, when it
    // touched the same fields or removed the reservation). The reservation as stored now.
    virtual QCoro::Task<AssemblyReservation> updateReservation(AssemblyReservation shown, AssemblyReservation edited) = 0;
    // An id that is not stored is no error.
    virtual QCoro::Task<void> deleteReservation(QString id) = 0;
    // The changed fields of every order and reservation of the placement, stored together or not
    // at all; an entry that is no longer stored fails the whole write.
    virtual QCoro::Task<void> savePlacement(AssemblyPlanPlacementWrite placement) = 0;
};

} // namespace features::assembly_plan
