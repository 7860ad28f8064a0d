#pragma once

#include "features/assembly_plan/domain/assembly_reservation.h"
#include "features/features_namespace.h"
#include "features/orders/domain/order.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace features::assembly_plan {

class AssemblyPlanController;

// What the reservation form gives: the texts already trimmed, none for an empty field.
struct AssemblyReservationFormInput {
    std::optional<QString> customerName;
    QString dateKey;
    std::optional<QString> note;
    std::optional<QString> tankInfoText;
    std::optional<AssemblyReservationType> type;
    // The reservation being edited; none for a new one.
    std::optional<AssemblyReservation> existingReservation;
    // An existing order to give this day instead of a reservation.
    std::optional<QString> selectedOrderId;
};

// The plan's reservations (placeholders and day blocks) and the order links and dates set from
// them. Refusals answer none or false and write nothing; a failed write reaches the caller
// unchanged, with `busy` cleared.
class AssemblyPlanReservationOps {
public:
    static QCoro::Task<std::optional<AssemblyReservation>> createReservation(AssemblyPlanController &controller,
        std::optional<QString> customerName, QString dateKey, std::optional<QString> note, std::optional<QString> tankInfoText,
        AssemblyReservationType type);
    // What changed from `shown` (the copy the plan showed) to `edited`, as field updates over the
    // stored reservation; core::StaleCopyError when another computer changed one of those fields
    // meanwhile or removed it. The reservation as stored now.
    static QCoro::Task<std::optional<AssemblyReservation>> updateReservation(AssemblyPlanController &controller,
                                                                             AssemblyReservation shown, AssemblyReservation edited);
    static QCoro::Task<bool> deleteReservation(AssemblyPlanController &controller, QString reservationId);
    static QCoro::Task<bool> persistReservationForm(AssemblyPlanController &controller, AssemblyReservationFormInput input);
    // The order planned on the placeholder's day and the placeholder linked to it.
    static QCoro::Task<bool> linkOrderToReservation(AssemblyPlanController &controller, orders::Order order,
                                                    AssemblyReservation reservation);
    static QCoro::Task<bool> clearOrderAssemblyDate(AssemblyPlanController &controller, orders::Order order);

    static std::optional<orders::Order> orderById(const AssemblyPlanController &controller, const std::optional<QString> &orderId);
    // From the plan's list, else from the store with the signed-in user as viewer.
    static QCoro::Task<std::optional<orders::Order>> resolveOrderById(AssemblyPlanController &controller, QString orderId);
    // The plan's orders that may be linked to a placeholder.
    static QList<orders::Order> linkableOrders(const AssemblyPlanController &controller);
    // The orders the reservation form offers: the linkable ones of the plan and of the store, and
    // the reservation's current link.
    static QCoro::Task<QList<orders::Order>> loadLinkableOrders(AssemblyPlanController &controller,
                                                                std::optional<AssemblyReservation> reservation = std::nullopt);
    static QList<orders::Order> reservationFormOrdersFrom(const AssemblyPlanController &controller,
                                                          const std::optional<AssemblyReservation> &reservation,
                                                          QList<orders::Order> orders);
    // Approved (so not cancelled) and without a planned day.
    static bool isLinkableUnscheduledOrder(const orders::Order &order);
};

} // namespace features::assembly_plan
