#pragma once

#include "cloud/documents/timestamp.h"
#include "features/assembly_plan/domain/assembly_reservation.h"
#include "features/features_namespace.h"
#include "features/orders/domain/order.h"

#include <QList>
#include <QString>

#include <variant>

namespace features::assembly_plan {

// An order standing on a day of the plan. It shares the list the plan was grouped from instead of
// copying the order: an order is a large record, and a month of the plan holds thousands. (A
// caller that edits its own list in place while items still share it pays one copy of the list.)
class AssemblyPlanOrderItem {
public:
    explicit AssemblyPlanOrderItem(orders::Order order);
    AssemblyPlanOrderItem(QList<orders::Order> orders, qsizetype index);

    const orders::Order &order() const { return orders_.at(index_); }
    const QString &id() const { return order().id; }

private:
    QList<orders::Order> orders_;
    qsizetype index_ = 0;
};

// A reservation standing on a day of the plan: a placeholder or a day block. Shares its list as
// an order item does.
class AssemblyPlanReservationItem {
public:
    explicit AssemblyPlanReservationItem(AssemblyReservation reservation);
    AssemblyPlanReservationItem(QList<AssemblyReservation> reservations, qsizetype index);

    const AssemblyReservation &reservation() const { return reservations_.at(index_); }
    const QString &id() const { return reservation().id; }

private:
    QList<AssemblyReservation> reservations_;
    qsizetype index_ = 0;
};

// One entry of a day: exactly one of the two kinds above. A closed set of kinds, so a variant
// rather than a class hierarchy: items stay values that lists copy and compare freely.
class AssemblyPlanItem {
public:
    AssemblyPlanItem(AssemblyPlanOrderItem item)
        : kind_(std::move(item))
    {
    }
    AssemblyPlanItem(AssemblyPlanReservationItem item)
        : kind_(std::move(item))
    {
    }

    const QString &id() const;
    bool isOrder() const { return std::holds_alternative<AssemblyPlanOrderItem>(kind_); }
    bool isReservation() const { return !isOrder(); }
    // Null when the item is of the other kind.
    const AssemblyPlanOrderItem *orderItem() const { return std::get_if<AssemblyPlanOrderItem>(&kind_); }
    const AssemblyPlanReservationItem *reservationItem() const { return std::get_if<AssemblyPlanReservationItem>(&kind_); }
    bool isDayBlock() const;
    // The position key among a day's items: an order's plan position, else when it was
    // planned, else when it was made; a reservation's own position, else when it was made.
    cloud::Timestamp sortKey() const;

private:
    std::variant<AssemblyPlanOrderItem, AssemblyPlanReservationItem> kind_;
};

// One day of the shown period, its items in display order.
struct AssemblyPlanDayGroup {
    QString dateKey;
    QList<AssemblyPlanItem> items;
    // A day block is among the day's items.
    bool isClosed = false;
};

// One cell of the month grid; the leading and trailing days of the neighbouring months are not
// in the period.
struct AssemblyPlanMonthGridCell {
    QString dateKey;
    bool isInPeriod = false;

    friend bool operator==(const AssemblyPlanMonthGridCell &, const AssemblyPlanMonthGridCell &) = default;
};

// What an order tile carries when it is dragged out of a day.
struct AssemblyPlanOrderDrag {
    orders::Order order;
    QString sourceDateKey;

    // Whatever may be dropped on a day: an order tile's drag, a bare order or an order item (both
    // counted as coming from the order's anchor day), a reservation item, or something foreign.
    using Payload = std::variant<std::monostate, AssemblyPlanOrderDrag, orders::Order, AssemblyPlanOrderItem, AssemblyPlanReservationItem>;

    // The order inside the payload is fully completed; false for a payload without an order.
    static bool isCompletedOrder(const Payload &payload);
};

} // namespace features::assembly_plan
