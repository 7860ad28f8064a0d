/*
 * Builds the orders, reservations, clock and drag events that tests of the plan's day sections
 * work with. A PlanRecorder sits in the middle: a test fills its lists, gets day groups from them
 * through week() or day(), and gives the widgets the context(), whose callbacks write what was
 * asked back into the same recorder. Drops are played by dropOn, which sends the drag events
 * straight to a widget, with centreIn giving the position. TodayIs swaps the application-wide
 * clock, so it affects whatever reads that clock while it lives.
 */
#pragma once

#include "core/localization/label_translation.h"
#include "core/utils/app_clock.h"
#include "features/assembly_plan/models/assembly_plan_item.h"
#include "features/assembly_plan/utils/assembly_plan_grouping.h"
#include "features/assembly_plan/widgets/assembly_plan_day_context.h"
#include "features/assembly_plan/widgets/assembly_plan_drag_mime.h"
#include "features/assembly_plan/widgets/assembly_plan_tile_drag.h"
#include "features/assembly_plan/widgets/assembly_vyrel_day_item_slot.h"
#include "features/assembly_plan/widgets/assembly_vyrel_day_section.h"
#include "features/auth/utils/current_user.h"
#include "features/orders/domain/rules/order_assembly_occupancy.h"
#include "tests/common/widget_test_support.h"
#include "tests/features/orders/order_fixtures.h"
#include "ui/theme/korvaline_vyrel_theme.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace assemblyplanscreen {

using namespace features;
using namespace features::assembly_plan;

// 2024-05-06 is a Monday.
inline const QString kMonday = QStringLiteral("2024-05-06");
inline const QString kTuesday = QStringLiteral("2024-05-07");
inline const QString kWednesday = QStringLiteral("2024-05-08");

// The id u1 is also the one plannedOrder passes on and reservation stores as creator, so the items
// built here count as this user's.
inline auth::AppUser planner()
{
    return auth::AppUser(QStringLiteral("u1"), QStringLiteral("Ada Yılmaz"), QStringLiteral("ada@example.org")).withIsManager(true);
}

inline auth::AppUser viewer()
{
    return auth::AppUser(QStringLiteral("u2"), QStringLiteral("Can Demir"), QStringLiteral("can@example.org"));
}

// An approved order planned on `days`, placed at `sortMillis` within them.
inline orders::Order plannedOrder(const QString &id, const QString &customer, const QStringList &days, qint64 sortMillis = 0)
{
    orders::Order order = orderfixtures::plainOrder(id);
    order.customerTitle = customer;
    order.status = orders::OrderStatus::approved;
    // The plan's days are written by the same rule class the application has, not by hand; a
    // sortMillis of 5 reaches at() as 5000.
    return orders::OrderAssemblyOccupancy::applyDateKeys(order, days, orderfixtures::at(), QStringLiteral("u1"),
                                                         orderfixtures::at(sortMillis * 1000));
}

inline orders::Order completedOrder(orders::Order order)
{
    // Both stages of the snapshot get a completed entry, so none is left open. The order came in
    // by value, and the caller's own stays as it was.
    order.workOrderNumber = 3010;
    order.productionStageSnapshot = {QStringLiteral("Kesim"), QStringLiteral("Sevk")};
    order.completedProductionStages = {orderfixtures::entry(QStringLiteral("Kesim")), orderfixtures::entry(QStringLiteral("Sevk"))};
    return order;
}

inline AssemblyReservation reservation(const QString &id, const QString &day, AssemblyReservationType type,
                                       const QString &text = QString())
{
    AssemblyReservation r;
    r.id = id;
    r.reservationDate = day;
    r.type = type;
    // The text lands in the customer name of a placeholder and in the note of other types. Without
    // a text a placeholder r1 becomes "Held for r1", while the others keep no note.
    if (type == AssemblyReservationType::placeholder)
        r.customerName = text.isEmpty() ? QStringLiteral("Held for ") + id : text;
    else if (!text.isEmpty())
        r.note = text;
    r.createdByUserId = QStringLiteral("u1");
    r.createdAt = orderfixtures::at(1000);
    r.updatedAt = r.createdAt;
    // Reservations built here tie on sortAt; a test that cares about their order sets it
    // afterwards.
    r.sortAt = r.createdAt;
    return r;
}

// The application clock stopped at one instant, so "today" is a day of the test's choosing.
class FixedClock : public core::AppClock {
public:
    explicit FixedClock(qint64 micros)
        : micros_(micros)
    {
    }
    qint64 nowMicroseconds() const override { return micros_; }

private:
    qint64 micros_;
};

// Today is `dateKey` (noon in Istanbul) while it lives.
struct TodayIs {
    explicit TodayIs(const QString &dateKey)
    {
        // Istanbul is three hours ahead of UTC, so 09:00 UTC is noon there and both zones agree on
        // the date. The clock counts microseconds, hence the factor of 1000 on the milliseconds
        // below.
        const QDateTime noon(QDate::fromString(dateKey, Qt::ISODate), QTime(9, 0), Qt::UTC);
        core::AppClock::setInstanceForTesting(std::make_shared<FixedClock>(noon.toMSecsSinceEpoch() * 1000));
    }
    // This sets no clock at all instead of the previous one, so two overlapping TodayIs objects
    // would not restore each other. Keep it in a named local, as a temporary ends with its
    // statement.
    ~TodayIs() { core::AppClock::setInstanceForTesting(nullptr); }
};

// What the sections asked the plan to do.
struct PlanRecorder {
    struct Placement {
        QString id;
        QString dateKey;
        qsizetype index = -1;
        QString sourceDateKey;
    };

    QList<orders::Order> orders;
    QList<AssemblyReservation> reservations;
    QList<Placement> placements;
    QStringList added;
    QStringList openedOrders;
    QStringList openedReservations;
    bool mayWrite = true;
    bool busy = false;
    bool failPlacement = false;

    // The callbacks hold a pointer to this recorder, so it has to outlive every widget that got
    // the context and stay at its address.
    AssemblyPlanDayContext context()
    {
        AssemblyPlanDayContext c;
        c.addReservation = [this](const QString &key) { added << key; };
        c.openOrder = [this](const orders::Order &order) { openedOrders << order.id; };
        c.openReservation = [this](const AssemblyReservation &r) { openedReservations << r.id; };
        c.placeItem = [this](AssemblyPlanOrderDrag::Payload payload, QString dateKey, qsizetype index) -> QCoro::Task<bool> {
            // The co_return below makes this lambda a coroutine, so the exception travels in the
            // returned task to whoever awaits it, and no placement is recorded.
            if (failPlacement)
                throw std::runtime_error("unavailable");
            // A payload without a dragged id or a source day is recorded with empty strings.
            placements << Placement{AssemblyPlanDropPayload::draggedId(payload).value_or(QString()), dateKey, index,
                                    AssemblyPlanDropPayload::sourceDateKey(payload).value_or(QString())};
            co_return true;
        };
        c.orderById = [this](const QString &id) -> std::optional<orders::Order> {
            for (const orders::Order &o : orders)
                if (o.id == id)
                    return o;
            return std::nullopt;
        };
        c.reservationById = [this](const QString &id) -> std::optional<AssemblyReservation> {
            for (const AssemblyReservation &r : reservations)
                if (r.id == id)
                    return r;
            return std::nullopt;
        };
        // The flags are read at each call, so a test may flip them after handing out the context.
        c.mayWrite = [this] { return mayWrite; };
        c.isBusy = [this] { return busy; };
        return c;
    }

    // The days of the week of 6 May 2024 as the plan groups them.
    QList<AssemblyPlanDayGroup> week() const
    {
        reporting::ReportingPeriod period;
        period.type = reporting::ReportingPeriodType::week;
        period.key = QStringLiteral("2024-W19");
        // 21:00 UTC on Sunday 5 May is midnight of Monday 6 May in Istanbul; seven days later the
        // period ends at Monday 13 May, 00:00 there.
        period.start = QDateTime(QDate(2024, 5, 5), QTime(21, 0), Qt::UTC);
        period.end = period.start.addDays(7);
        return AssemblyPlanGrouping::buildWeekGroups(period, orders, reservations);
    }

    AssemblyPlanDayGroup day(const QString &key) const
    {
        // The groups are built anew from the current lists, so a changed order or reservation
        // shows up in the next call.
        for (const AssemblyPlanDayGroup &group : week())
            if (group.dateKey == key)
                return group;
        return {};
    }
};

// Delivers a drag of `mime` to `target` at `position` (the target's coordinates) the way Qt does:
// enter, move, then drop. Answers whether the drop was taken.
inline bool dropOn(QWidget *target, const QMimeData *mime, QPoint position)
{
    QDragEnterEvent enter(position, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    // A target that refuses the enter gets neither move nor drop.
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(position, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &move);
    if (!move.isAccepted()) {
        // The target had taken the enter, so it is told that the drag went away and can drop any
        // hover state.
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(target, &leave);
        return false;
    }
    QDropEvent drop(QPointF(position), Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

// The centre of `child` in `target`'s coordinates.
inline QPoint centreIn(QWidget *target, QWidget *child)
{
    // mapTo needs target to be an ancestor of child. A 100 by 20 child placed at (10, 30) in it
    // gives (59, 39).
    return child->mapTo(target, child->rect().center());
}

} // namespace assemblyplanscreen
